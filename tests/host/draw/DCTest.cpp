/*
 * Draws through a DC into an Inkvane and checks two results: the operation kept in the context, in
 * absolute coordinates with its clip, and the text record in the call log. The pushed offset, the
 * DC's optional origin and the call's own coordinates add up to the absolute place. The call log
 * is static state that outlives a test, so the fixture empties it before and after each one.
 */
#include <gtest/gtest.h>

#include "host/core/CallLog.h"
#include "host/draw/DC.h"
#include "host/draw/Inkvane.h"

namespace {

class DCTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Calls logged earlier in the process would otherwise show up in the exact comparisons
        // against Records().
        host::CallLog::Clear();
        host::CallLog::StartRecording();
    }
    void TearDown() override {
        host::CallLog::StopRecording();
        host::CallLog::Clear();
    }

    std::vector<std::string> Records() const {
        std::vector<std::string> out;
        for (const auto& call : host::CallLog::Calls()) out.push_back(call.ToString());
        return out;
    }

    Inkvane context{nullptr, {0, 0, 200, 100}};
};

}  // namespace

TEST_F(DCTest, FillRectRecordsAndLandsInAbsoluteCoordinatesWithTheClip) {
    context.Push(10, 20, {10, 20, 60, 70});
    const PointT<float> origin{5, 6};
    DC plain(&context, 2.0f);
    // Pushed 10,20 plus origin 5,6 plus left 1, top 2 gives 16,28; the scale factor of 2 does not
    // multiply the coordinates.
    DC shifted(&context, 2.0f, &origin);
    plain.FillRect({1, 2, 11, 12}, {1, 2, 3}, 128);
    shifted.FillRect({1, 2, 11, 12}, {1, 2, 3}, 255);
    context.Pop();

    ASSERT_EQ(context.Ops().size(), 2u);
    const auto& first = std::get<host::FillRectOp>(context.Ops()[0].op);
    EXPECT_EQ(first.rect, (RectF{11, 22, 21, 32}));
    EXPECT_EQ(first.color, (Color{1, 2, 3}));
    EXPECT_EQ(first.alpha, 128);
    EXPECT_EQ(context.Ops()[0].clip, (RectF{10, 20, 60, 70}));
    EXPECT_EQ(std::get<host::FillRectOp>(context.Ops()[1].op).rect, (RectF{16, 28, 26, 38}));
    EXPECT_EQ(Records(),
              (std::vector<std::string>{
                  "DC::FillRect(left=1, top=2, right=11, bottom=12, r=1, g=2, b=3, alpha=128)",
                  "DC::FillRect(left=1, top=2, right=11, bottom=12, r=1, g=2, b=3, alpha=255)"}));
}

TEST_F(DCTest, DrawImagePlacesTheBitmapAtThePointUnscaled) {
    const Bitmap icon = Bitmap::GetBitmap(kEventsInfoNormalDecal, nullptr);
    // Cleared after the icon is fetched, so that the two records counted below are the two draws.
    host::CallLog::Clear();
    context.Push(30, 40, {30, 40, 50, 60});
    DC dc(&context, 2.0f);
    EXPECT_EQ(dc.GetInkvane(), &context);
    EXPECT_EQ(dc.GetScaleFactor(), 2.0f);
    dc.DrawImage(icon, {3, 4}, 1.0f);
    dc.DrawImage(Bitmap(), {5, 5}, 1.0f);  // nothing to draw
    context.Pop();

    ASSERT_EQ(context.Ops().size(), 1u);
    const auto& op = std::get<host::ImageOp>(context.Ops()[0].op);
    EXPECT_EQ(op.image, icon.Image());
    EXPECT_EQ(op.origin, (PointT<float>{33, 44}));
    EXPECT_EQ(op.opacity, 1.0f);
    EXPECT_EQ(context.Ops()[0].clip, (RectF{30, 40, 50, 60}));
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], "DC::DrawImage(bitmap=kEventsInfoNormalDecal, x=3, y=4, opacity=1)");
    // Searching at position 0 alone makes this a prefix test, leaving the rest of the record open.
    EXPECT_EQ(records[1].rfind("DC::DrawImage(bitmap=null, x=5, y=5", 0), 0u) << records[1];
}

TEST_F(DCTest, DrawImageAddsTheOriginAndPassesOpacity) {
    // Nothing is pushed here, so -2 + 0.5 gives -1.5 and 7 + 100 gives 107.
    const PointT<float> origin{0.5f, 100};
    DC dc(&context, 1.0f, &origin);
    dc.DrawImage(Bitmap::GetBitmap(kEventsErrorNormalDecal, nullptr), {-2, 7}, 0.25f);
    ASSERT_EQ(context.Ops().size(), 1u);
    const auto& op = std::get<host::ImageOp>(context.Ops()[0].op);
    EXPECT_EQ(op.origin, (PointT<float>{-1.5f, 107}));
    EXPECT_EQ(op.opacity, 0.25f);
}
