#include "host/ui/Application.h"

#include "host/core/Host.h"

Application& Application::Instance() {
    return host::Host::Current().TheApplication();
}
