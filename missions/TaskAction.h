#pragma once
// What a mission asks of the player.
#include "platform/content/Fields.h"

namespace vantrel {

enum class TaskAction : int { Eat = 0, Kill = 1, Reach = 2, Bring = 3, Save = 4, Bite = 5 };

}  // namespace vantrel

VANTREL_ENUM_NAMES(vantrel::TaskAction, "Eat", "Kill", "Reach", "Bring", "Save", "Bite");
