#pragma once

#include <cstdint>

// Orientation class of a page's text as the rotation classifier reports it (0 to 3). Which
// class stands for which quarter turn follows the classifier's training. 0 is also the answer
// when no decision can be made.
enum Text_Rotate_Direction : std::int32_t {
    TEXT_ROTATE_CLASS_0 = 0,
    TEXT_ROTATE_CLASS_1 = 1,
    TEXT_ROTATE_CLASS_2 = 2,
    TEXT_ROTATE_CLASS_3 = 3,
};
