#pragma once

#include "host/core/RefCounted.h"
#include "host/core/UString.h"
#include "host/draw/Inkvane.h"

// A font made by a drawing supplier. It measures text as the renderer will draw it.
class FontInterface : public RefCountedObject {
public:
    // The width of text laid out on one line, in view units.
    virtual float MeasureText(const UString& text) const = 0;
    // What the renderer draws with for this font.
    virtual host::FontChoice Choice() const = 0;
    // The height of the line box that text drawn in this font occupies.
    virtual float LineHeight() const = 0;

protected:
    ~FontInterface() override = default;
};
