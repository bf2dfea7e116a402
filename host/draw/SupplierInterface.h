#pragma once

#include <boost/intrusive_ptr.hpp>

#include "host/core/HostApi.h"
#include "host/core/UString.h"
#include "host/draw/FontInterface.h"
#include "host/draw/Inkvane.h"

// Font styles that MakeFont understands.
constexpr int kFontStyleNormal = 0;
constexpr int kFontStyleBold = 1;

// The toolkit's font name number n, for MakeFont: 0 is the UI font, 1 its monospaced companion;
// any other number gives an empty name. Glyphs the UI font lacks (Japanese, for one) come from
// a fallback font (fontconfig's, or the shaper's list on Windows).
HOST_API UString GetFontName(int n);

// The drawing supplier: the source of the fonts that drawing contexts draw and measure with.
class SupplierInterface {
public:
    virtual ~SupplierInterface() = default;

    // A font of the named family, style and size in view units; null when the supplier has no
    // such font (an empty name or a size that is not positive).
    virtual boost::intrusive_ptr<FontInterface> MakeFont(const UString& fontName, int style,
                                                         float size) = 0;
};

namespace host {

// The host's one drawing supplier. Its fonts measure with the text shaper (pango, or GDI on
// Windows), and the measurements of each family, weight and size are shared by every font made
// for them.
class HOST_API DrawSupplier : public SupplierInterface {
public:
    // The current host's workspace's.
    static DrawSupplier* Default();

    DrawSupplier() = default;
    DrawSupplier(const DrawSupplier&) = delete;
    DrawSupplier& operator=(const DrawSupplier&) = delete;

    // SupplierInterface:
    boost::intrusive_ptr<FontInterface> MakeFont(const UString& fontName, int style,
                                                 float size) override;
};

}  // namespace host
