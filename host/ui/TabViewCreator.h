#pragma once

#include "host/core/HostApi.h"

class TabView;
class WorkspaceFrame;

// What the workspace asks for a panel: it makes the tab view that fills a frame, and says what
// happens to it when the user closes the frame.
class HOST_API TabViewCreator {
public:
    TabViewCreator() = default;
    TabViewCreator(const TabViewCreator&) = delete;
    TabViewCreator& operator=(const TabViewCreator&) = delete;
    virtual ~TabViewCreator();

    // Returns the new panel, created in frame; the creator keeps ownership. Null: no panel.
    virtual TabView* CreateTabView(WorkspaceFrame* frame);
    virtual bool ShouldHideWhenClosed();
    virtual bool ShouldDestroyWhenClosed();
    virtual bool ShouldSaveStateWhenDestroyed();
};
