#include "host/ui/Application.h"

Application& Application::Instance() {
    static Application application;
    return application;
}
