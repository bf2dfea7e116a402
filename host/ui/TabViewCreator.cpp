#include "host/ui/TabViewCreator.h"

TabViewCreator::~TabViewCreator() = default;

TabView* TabViewCreator::CreateTabView(WorkspaceFrame*) { return nullptr; }

// A closed panel is hidden and kept, so reopening it finds it as it was.
bool TabViewCreator::ShouldHideWhenClosed() { return true; }
bool TabViewCreator::ShouldDestroyWhenClosed() { return false; }
bool TabViewCreator::ShouldSaveStateWhenDestroyed() { return true; }
