#pragma once

#include <boost/intrusive_ptr.hpp>
#include <memory>

#include "host/core/HostApi.h"
#include "host/draw/FontInterface.h"
#include "host/draw/TextShaper.h"

namespace host {

// The drawing supplier's font: adds up cached per-character advances instead of shaping each
// text, which the shaper's settings make equal to the drawn width.
class HOST_API ShaperFont : public FontInterface {
public:
    explicit ShaperFont(std::shared_ptr<const TextShaper> shaper);
    // The font for choice, or null when choice names no family or no size: what the drawing
    // supplier's MakeFont gives, without its record.
    static boost::intrusive_ptr<ShaperFont> For(const FontChoice& choice);

    // What measures for it, for the host's own text: not a module's call, so not recorded.
    const TextShaper& Shaper() const noexcept { return *shaper; }

    // FontInterface:
    float MeasureText(const UString& text) const override;
    FontChoice Choice() const override { return shaper->Font(); }
    float LineHeight() const override { return shaper->LineHeight(); }

private:
    std::shared_ptr<const TextShaper> shaper;
};

}  // namespace host
