#pragma once
// The theme's embedded resources live in a static library, whose resources
// register only when their init functions run. Call once at start-up, before
// the first picture or the style sheet is loaded; later calls do nothing.
//   pictures:    :/png/res/darkgreen/png/<name>.<png|svg|gif|bmp>
//   style sheet: :/qss/res/darkgreen/Lumivest_gray1.qss
void kvInitThemeResources();
