#include "app/commands.h"

#include <array>

#include "config/config_command.h"

namespace {

const std::array<MenuCommand, 4> kCommands = {{
    {'S', 's', RunConfigCommand},
    {'I', 'i', nullptr},
    {'C', 'c', nullptr},
    {'D', 'd', nullptr},
}};

}  // namespace

std::span<const MenuCommand> MenuCommands() { return kCommands; }
