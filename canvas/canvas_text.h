// The canvas display's text layer (canvas_text.cpp): the screen's texts and the field
// being edited, handed to the page for its accessible layer and its text input.
#pragma once

namespace feldwerk::canvas_text {

// From the screen's opening to its closing: listens to the screen's reports.
void start();
void stop();
// Hands the page what changed since it last got the layer: when due, only if the page
// has drawn the one before (at most once per animation frame); always, when the program
// is about to wait or to give the browser its turn.
void handOver(bool always);

}  // namespace feldwerk::canvas_text
