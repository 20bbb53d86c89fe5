#pragma once

#include "tests/game/board/LevelTestSupport.h"

// Items on the real board over real levels.
class ItemFixture : public leveltest::BoardFixture {};
