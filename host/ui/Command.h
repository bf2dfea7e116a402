#pragma once

// A command as controls and menus send it: an id, nothing more.
class Command {
public:
    explicit Command(int id) noexcept : id(id) {}

    int GetID() const noexcept { return id; }

private:
    int id;
};

// The framework's own help command: a handler that does not take it itself passes it on to the
// base CommandHandler, which answers it as handled.
constexpr int kShowHelpCommand = 10100;

// The mark a menu item shows beside its text.
enum MenuMark {
    kMenuMark_None = 0,
    kMenuMark_Check,
    kMenuMark_Bullet,
};
