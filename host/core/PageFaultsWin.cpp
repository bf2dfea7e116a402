#include "host/core/PageFaults.h"

namespace host {

// Windows has no call that commits zeroed pages in bulk for a range already committed.
void FaultInPages(void*, std::size_t) noexcept {}

}  // namespace host
