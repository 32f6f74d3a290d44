/*
 * Ties each upper-case menu key to the lower-case letter echoed for it and the procedure it
 * starts, in one constant table.
 */
#include "app/commands.h"

#include <array>

#include "config/config_command.h"
#include "script/delete_script.h"
#include "script/new_script_command.h"
#include "script/review_command.h"

namespace {

const std::array<MenuCommand, 4> kCommands = {{
    {'S', 's', RunConfigCommand},
    {'I', 'i', RunNewScriptCommand},
    {'C', 'c', RunReviewCommand},
    {'D', 'd', DeleteScript},
}};

}  // namespace

std::span<const MenuCommand> MenuCommands() { return kCommands; }
