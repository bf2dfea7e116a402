#pragma once

#include "host/core/HostApi.h"
#include "host/toolkit/UI_NodeBase.h"

// A node that exists to group others: a tree's cell views, the body of a framework view.
class HOST_API UI_Container : public UI_Node {
public:
    UI_Container() = default;

protected:
    ~UI_Container() override = default;
};
