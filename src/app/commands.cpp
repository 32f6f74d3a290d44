#include "app/commands.h"

#include <array>

namespace {

const std::array<MenuCommand, 4> kCommands = {{
    {'S', 's', nullptr},
    {'I', 'i', nullptr},
    {'C', 'c', nullptr},
    {'D', 'd', nullptr},
}};

}  // namespace

std::span<const MenuCommand> MenuCommands() { return kCommands; }
