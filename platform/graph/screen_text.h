// The graphics library's side of <feldwerk/screen_text.h>: what OutText, Bar, Bar3D and
// the screen's opening and closing report. Internal to the platform.
#pragma once

#include <string_view>

#include <feldwerk/screen_text.h>

namespace feldwerk::screen_text {

// Whether a listener is set: the callers measure a text's box only then.
bool listening();
void drawn(ScreenArea box, std::string_view text);
void painted(ScreenArea area);
void cleared();

}  // namespace feldwerk::screen_text
