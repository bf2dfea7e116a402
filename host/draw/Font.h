#pragma once

#include <boost/intrusive_ptr.hpp>

#include "host/core/HostApi.h"
#include "host/core/UString.h"
#include "host/draw/FontInterface.h"
#include "host/draw/Inkvane.h"
#include "host/draw/SupplierInterface.h"

// The toolkit's fonts, by id.
enum FontID {
    kFont_Normal,
    kFont_Bold,
};

// A toolkit font: a family, size and weight that a drawing supplier turns into a drawing font.
class HOST_API Font {
public:
    static Font GetFont(FontID id);

    // The supplier's drawing font for this font, its size multiplied by scale; a scale of 0 means
    // no scaling. A null supplier means the host's own.
    boost::intrusive_ptr<FontInterface> CreateDrawFont(SupplierInterface* supplier,
                                                       float scale) const;

    const host::FontChoice& Choice() const noexcept { return choice; }

private:
    explicit Font(host::FontChoice choice) : choice(std::move(choice)) {}

    host::FontChoice choice;
};
