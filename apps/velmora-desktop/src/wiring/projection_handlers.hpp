#pragma once
// Installs the handlers of the UI's pure callbacks that the projection
// answers: timecode text, sequence length, ruler ticks, the inspector's
// questions about the selected clip, and selection pruning and links.

namespace velmora::ui {

class GlobalHolder;

void install_projection_handlers(GlobalHolder& globals);

}  // namespace velmora::ui
