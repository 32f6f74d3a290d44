/*
 * Turns a conference list, two digits per conference, into numbers for the ruler, and marks typed
 * under the ruler back into such a list.
 */
#include "formats/access_values.h"

#include "text/text_utils.h"

MarkedConferences MarkConferences(std::string_view list) {
  MarkedConferences marked;
  // Rounded up, so an odd last character counts as a piece.
  marked.pieces = (list.size() + 1) / 2;
  for (std::size_t i = 0; i < list.size(); i += 2) {
    const BoundedText<2> piece = list.substr(i, 2);
    if (piece.Empty() || piece == kAccessDefault || !(piece < "40")) break;
    marked.numbers.push_back(DigitsToInt(piece.View()));
    ++marked.piecesMarked;
  }
  return marked;
}

std::string ConferenceListFromEntry(std::string_view entry) {
  std::string list;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    // Position 0 is conference 1: "X X" gives "0103".
    if (entry[i] == 'X') list += TwoDigitText(static_cast<std::int16_t>(i + 1)).View();
  }
  return list;
}
