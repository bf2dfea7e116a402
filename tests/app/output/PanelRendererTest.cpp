// The panel drawn at the views' scale factor: laid out in view units as at any scale, its pixels
// are the client area's times the scale, and what the dump places is drawn where the scale puts
// it.
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <optional>
#include <vector>

#include "app/output/PanelRenderer.h"
#include "app/output/StateDumper.h"
#include "app/session/HostSession.h"
#include "app/session/InputAdapter.h"
#include "host/events/EventBuffer.h"
#include "host/registry/ModuleLibrary.h"
#include "host/toolkit/UI_NodeBase.h"
#include "host/ui/MessageBox.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr std::uint32_t kSelectedRow = 0xFFB8D4F5;
constexpr std::uint32_t kListBackground = 0xFFFAFAFA;

std::vector<SDKErrors::Event> ThreeEvents() {
    std::vector<SDKErrors::Event> events;
    for (int i = 0; i < 3; ++i) {
        SDKErrors::Event event;
        event.type = 1 + i;
        event.time = boost::posix_time::time_from_string("2024-12-31 10:00:00");
        event.text = host::FromUTF8("event " + std::to_string(i));
        events.push_back(std::move(event));
    }
    return events;
}

class PanelRendererTest : public ::testing::Test {
protected:
    void TearDown() override {
        session.reset();
        host::ClearMessageBoxes();
        host::SetViewScaleFactor(1.0f);
    }

    std::optional<app::HostSession> session;
};

TEST_F(PanelRendererTest, DrawsThePanelAtTheViewScaleFactor) {
    Json unscaled;
    for (const float scale : {1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(scale);
        session.reset();
        auto ownHost = std::make_unique<host::Host>();
        host::SetViewScaleFactor(scale);
        session.emplace(std::move(ownHost), host::ModuleLibrary::DefaultPath(), 400, 200);
        host::EventBuffer::Instance().ReportAll(ThreeEvents());
        session->OpenPanel();
        app::InputAdapter input(*session);
        Json rect = app::StateDumper::Dump(*session)["list"]["rows"][1]["rect"];
        const PointT<float> centre{(rect[0].get<float>() + rect[2].get<float>()) / 2,
                                   (rect[1].get<float>() + rect[3].get<float>()) / 2};
        input.Press(centre, {}, 1);
        input.Release(centre);
        const Json dump = app::StateDumper::Dump(*session);
        ASSERT_TRUE(dump["list"]["rows"][1]["selected"].get<bool>());
        // The layout is the same at every scale: view units.
        rect = dump["list"]["rows"][1]["rect"];
        if (scale == 1.0f) unscaled = rect;
        EXPECT_EQ(rect, unscaled);
        EXPECT_EQ(GetViewScaleFactor(nullptr), scale);

        const host::Image image = app::PanelRenderer::Render(*session, true, scale);
        ASSERT_EQ(image.width, static_cast<int>(400 * scale));
        ASSERT_EQ(image.height, static_cast<int>(200 * scale));
        // The highlight covers the row's rectangle scaled, and not a pixel beyond its top and
        // bottom; x is past the icon, before the time.
        const auto at = [&](float x, float y) {
            return image.At(static_cast<int>(x * scale), static_cast<int>(y * scale));
        };
        const float x = rect[0].get<float>() + 28;
        const float top = rect[1].get<float>(), bottom = rect[3].get<float>();
        EXPECT_EQ(at(x, top + 0.5f), kSelectedRow);
        EXPECT_EQ(at(x, bottom - 0.5f), kSelectedRow);
        EXPECT_EQ(at(x, top - 0.5f), kListBackground);
        EXPECT_EQ(at(x, bottom + 0.5f), kListBackground);
        session.reset();
    }
}

}  // namespace
