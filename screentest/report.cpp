// The trace comparison and the HTML report (report.h). The page needs no script and no
// style sheet of its own beyond its head; the three pictures share the page's width side by
// side, with their pixels kept sharp, and a close-up magnifies the changed rectangle.
#include "screentest/report.h"

#include <algorithm>

namespace feldwerk::screentest {
namespace {

// Compares two traces line by line and builds the report page as one string. CompareTraces finds
// the first line where the traces part and cuts the same range around it from both; ReportHtml
// sets those excerpts beside the pictures and the verdict. No file is read or written here: the
// page refers to its pictures by name only, so they must stand beside it under those names. Both
// comparisons are made before ReportHtml runs, and it only borrows them through pointers that may
// be null.
constexpr std::size_t kLinesBefore = 3;
// Counts the differing line itself, so an excerpt shows that line and at most four after it.
constexpr std::size_t kLinesAfter = 5;

std::string escaped(const std::string& text) {
  std::string out;
  // A single pass over the input, so the ampersand of an entity just added is not escaped a second
  // time.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string size(const Picture& picture) {
  return std::to_string(picture.width) + " x " + std::to_string(picture.height);
}

// file and caption go into the page unescaped, so pass only plain literals, as ReportHtml does.
std::string figure(const char* file, const char* caption, const Picture& picture) {
  return std::string("<figure class=\"whole\"><img src=\"") + file + "\" alt=\"" + caption +
         "\"><figcaption>" + caption + " (" + size(picture) + ")</figcaption></figure>\n";
}

// The changed rectangle (with a margin) of one picture, magnified: a box whose background is
// the picture, moved and scaled, so the page needs no cut-out files.
std::string closeUp(const char* file, const char* caption, const Picture& picture,
                    const Difference& d) {
  constexpr int kMargin = 4;
  const int left = std::max(0, d.left - kMargin), top = std::max(0, d.top - kMargin);
  // The corners are inclusive, hence the - 1 and + 1, and the margin stops at the picture's edges.
  // A change at x 10 to 57, y 20 to 31 in a 640 x 480 picture gives x 6 to 61, y 16 to 35, a box
  // of 56 x 20.
  const int width = std::min(picture.width - 1, d.right + kMargin) - left + 1;
  const int height = std::min(picture.height - 1, d.bottom + kMargin) - top + 1;
  // For that box 1100 / 56 is 19 and 240 / 20 is 12, so the upper bound makes it 8. A box wider
  // than 1100 or higher than 240 divides to 0, which the lower bound raises to 1.
  const int scale = std::clamp(std::min(1100 / width, 240 / height), 1, 8);
  auto px = [](int n) { return std::to_string(n) + "px"; };
  // The background is the whole picture at the chosen scale, so its offsets are scaled as well:
  // with left 6 and scale 8 it moves 48px to the left.
  return std::string("<figure><div role=\"img\" aria-label=\"") + caption +
         "\" style=\"image-rendering: pixelated; border: 1px solid #888; width: " +
         px(width * scale) + "; height: " + px(height * scale) + "; background: url(" + file +
         ") " + px(-left * scale) + " " + px(-top * scale) + " / " + px(picture.width * scale) +
         " " + px(picture.height * scale) + " no-repeat;\"></div><figcaption>" + caption + ", x " +
         std::to_string(left) + " to " + std::to_string(left + width - 1) + ", y " +
         std::to_string(top) + " to " + std::to_string(top + height - 1) + ", " +
         std::to_string(scale) + " times</figcaption></figure>\n";
}

std::string excerpt(const char* title, std::size_t start, std::size_t marked,
                    const std::vector<std::string>& lines) {
  std::string html = std::string("<div><h3>") + title + "</h3><pre>";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t number = start + i;
    const std::string text = std::to_string(number) + ": " + escaped(lines[i]);
    html += number == marked ? "<mark>" + text + "</mark>\n" : text + "\n";
  }
  if (lines.empty() || start + lines.size() <= marked) html += "(the trace ends here)\n";
  return html + "</pre></div>\n";
}

}  // namespace

TraceDifference CompareTraces(const std::vector<std::string>& expected,
                              const std::vector<std::string>& actual) {
  TraceDifference d;
  const std::size_t common = std::min(expected.size(), actual.size());
  std::size_t i = 0;
  while (i < common && expected[i] == actual[i]) ++i;
  // Both ends must be reached: a trace that is only the beginning of the other one still differs,
  // at the line after its last.
  if (i == expected.size() && i == actual.size()) return d;
  d.differs = true;
  d.line = i + 1;
  // The test comes before the subtraction because std::size_t would wrap below 0; a difference at
  // index 1 starts the excerpt at index 0.
  const std::size_t from = i > kLinesBefore ? i - kLinesBefore : 0;
  d.excerptStart = from + 1;
  auto cut = [&](const std::vector<std::string>& lines) {
    const std::size_t begin = std::min(from, lines.size());
    const std::size_t end = std::min(i + kLinesAfter, lines.size());
    return std::vector<std::string>(lines.begin() + begin, lines.begin() + end);
  };
  d.expected = cut(expected);
  d.actual = cut(actual);
  return d;
}

// Call it only when something changed: the all-0 rectangle of an unchanged picture would read as 1
// x 1 pixels.
std::string RectangleText(const Difference& difference) {
  return "x " + std::to_string(difference.left) + " to " + std::to_string(difference.right) +
         ", y " + std::to_string(difference.top) + " to " + std::to_string(difference.bottom) +
         " (" + std::to_string(difference.right - difference.left + 1) + " x " +
         std::to_string(difference.bottom - difference.top + 1) + " pixels)";
}

std::string ReportHtml(const Report& report) {
  const std::string name = escaped(report.name);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Screen test " +
      name +
      "</title>\n<style>\n"
      "body { font-family: sans-serif; margin: 1.5em; }\n"
      ".pictures { display: flex; flex-wrap: wrap; gap: 1.5em; }\n"
      "figure { margin: 0; }\n"
      "figure.whole { flex: 1 1 30%; min-width: 320px; }\n"
      "img { width: 100%; height: auto; image-rendering: pixelated; border: 1px solid #888; }\n"
      ".closeups { display: flex; flex-direction: column; gap: 1em; }\n"
      ".traces { display: flex; flex-wrap: wrap; gap: 1.5em; }\n"
      "pre { background: #f4f4f4; padding: 0.5em; }\n"
      "mark { background: #ffd0d0; }\n"
      "</style>\n</head>\n<body>\n<h1>Screen test " +
      name + " failed</h1>\n<ul>\n";
  // The null test has to come first, as the branches after it dereference the pointer.
  if (report.difference == nullptr) {
    html += "<li>The screen is " + size(report.actual) + " pixels, the stored snapshot " +
            size(report.expected) + ": they cannot be compared pixel by pixel.</li>\n";
  } else if (report.difference->changed == 0) {
    html += "<li>The screen is as stored.</li>\n";
  } else {
    html += "<li>" + std::to_string(report.difference->changed) + " pixels changed, within " +
            RectangleText(*report.difference) +
            "; the difference picture marks each of them in red.</li>\n";
  }
  if (report.trace != nullptr) {
    html += report.trace->differs ? "<li>The trace differs from line " +
                                        std::to_string(report.trace->line) + " on.</li>\n"
                                  : "<li>The trace is as stored.</li>\n";
  }
  html += "<li>The program ended with exit code " + std::to_string(report.exitCode) + ".</li>\n";
  html += "<li>If the new screen is right, store it: <code>" + escaped(report.updateCommand) +
          "</code></li>\n</ul>\n<div class=\"pictures\">\n";
  html += figure("expected.png", "Expected", report.expected);
  html += figure("actual.png", "Actual", report.actual);
  // A difference exists only for pictures of equal size, so the expected picture's size also holds
  // for difference.png.
  if (report.difference != nullptr) html += figure("difference.png", "Difference", report.expected);
  html += "</div>\n";
  if (report.difference != nullptr && report.difference->changed != 0) {
    const Difference& d = *report.difference;
    html += "<h2>Close up</h2>\n<div class=\"closeups\">\n";
    html += closeUp("expected.png", "Expected", report.expected, d);
    html += closeUp("actual.png", "Actual", report.actual, d);
    html += closeUp("difference.png", "Difference", report.expected, d);
    html += "</div>\n";
  }
  // Both excerpts start at the same line number, so equal numbers side by side are the same
  // position in each trace.
  if (report.trace != nullptr && report.trace->differs) {
    html += "<h2>The traces from line " + std::to_string(report.trace->line) +
            "</h2>\n<div class=\"traces\">\n";
    html +=
        excerpt("Expected", report.trace->excerptStart, report.trace->line, report.trace->expected);
    html += excerpt("Actual", report.trace->excerptStart, report.trace->line, report.trace->actual);
    html += "</div>\n";
  }
  return html + "</body>\n</html>\n";
}

}  // namespace feldwerk::screentest
