#pragma once

namespace Nelvara {

// The commands the panel's buttons and filter items send to the panel.
constexpr int kEventsClearAllCommand = 15001;
constexpr int kEventsDetailsCommand = 15002;
constexpr int kEventsShowAllCommand = 15003;
constexpr int kEventsShowInformationCommand = 15004;
constexpr int kEventsShowErrorsCommand = 15005;
constexpr int kEventsShowWarningsCommand = 15006;

constexpr int kFirstPanelCommand = kEventsClearAllCommand;
constexpr int kLastPanelCommand = kEventsShowWarningsCommand;

}  // namespace Nelvara
