#pragma once

// A command as controls and menus send it: an id, nothing more.
class Command {
public:
    explicit Command(int id) noexcept : id(id) {}

    int GetID() const noexcept { return id; }

private:
    int id;
};

// The mark a menu item shows beside its text.
enum MenuMark {
    kMenuMark_None = 0,
    kMenuMark_Check,
    kMenuMark_Bullet,
};
