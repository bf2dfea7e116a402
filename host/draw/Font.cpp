/*
 * Builds toolkit fonts from the host's UI family and text size, and turns them into drawing fonts
 * at a given scale. The host's own supplier leads straight to ShaperFont, any other to its
 * MakeFont.
 */
#include "host/draw/Font.h"

#include "host/core/CallLog.h"
#include "host/core/Environment.h"
#include "host/draw/ShaperFont.h"
#include "host/draw/SupplierInterface.h"

Font Font::GetFont(FontID id) {
    host::RecordCall("Font::GetFont", [&] { return host::CallArgs{{"id", std::int64_t{id}}}; });
    // Any id but kFont_Bold gives the normal weight.
    return Font(host::FontChoice{host::kUIFontFamily, host::UITextSize(), id == kFont_Bold});
}

boost::intrusive_ptr<FontInterface> Font::CreateDrawFont(SupplierInterface* supplier,
                                                         float scale) const {
    host::RecordCall("Font::CreateDrawFont", [&] {
        return host::CallArgs{{"font", choice.family + (choice.bold ? " Bold" : "")},
                              {"supplier", host::ObjectName(supplier)},
                              {"scale", double{scale}}};
    });
    // Scaling works on a copy, so this font keeps its size and can serve several scales: size 12
    // at scale 1.5 asks for 18, and the next call starts from 12 again.
    host::FontChoice scaled = choice;
    if (scale != 0) scaled.size *= scale;
    if (!supplier) supplier = host::DrawSupplier::Default();
    // The host's own supplier converts without recording a second call; another supplier is
    // asked through its interface like any caller would.
    if (dynamic_cast<host::DrawSupplier*>(supplier)) return host::ShaperFont::For(scaled);
    return supplier->MakeFont(host::FromUTF8(scaled.family),
                              scaled.bold ? kFontStyleBold : kFontStyleNormal, scaled.size);
}
