#pragma once

namespace app {

// The commands the panel's buttons and filter items carry, as the host sees them on its
// controls. The program knows the panel only through the host, so it keeps its own copy of the
// numbers, under the panel's names.
inline constexpr int kEventsClearAllCommand = 15001;
inline constexpr int kEventsDetailsCommand = 15002;
inline constexpr int kEventsShowAllCommand = 15003;
inline constexpr int kEventsShowInformationCommand = 15004;
inline constexpr int kEventsShowErrorsCommand = 15005;
inline constexpr int kEventsShowWarningsCommand = 15006;

}  // namespace app
