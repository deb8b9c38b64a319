// Laying out and drawing the host's message boxes.
#include "standin/host/MessageBox.h"

#include <algorithm>
#include <cwctype>

// An "&" followed by another character is dropped, and "&&" becomes a single "&". An "&" that ends
// the text is kept. For example, "&Yes" gives "Yes" and "A&&B" gives "A&B".
std::wstring StripHotkey(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) {
      // "&&" is a literal ampersand.
      if (text[i + 1] == L'&')
        ++i;
      else
        continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

// Only a button's first single "&" counts as its hotkey. Buttons are checked in order, so the
// lowest index wins when two share a letter.
int FindHotkey(const std::vector<std::wstring>& buttons, wchar_t ch) {
  const auto lower = std::towlower(static_cast<wint_t>(ch));
  for (size_t b = 0; b < buttons.size(); ++b) {
    const auto& text = buttons[b];
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] != L'&')
        continue;
      if (text[i + 1] == L'&') {
        ++i;
        continue;
      }
      if (std::towlower(static_cast<wint_t>(text[i + 1])) == lower)
        return static_cast<int>(b);
      // The first hotkey found ends this button's search, whether it matched or not.
      break;
    }
  }
  return -1;
}

namespace {

// Body lines starting with \x01 or \x02 are drawn as rules.
bool IsSeparator(const std::wstring& line) {
  return !line.empty() && (line[0] == L'\x01' || line[0] == L'\x02');
}

} // namespace

// The text width is the widest of the title plus 2 and the non-separator lines, capped at maxText.
// It still grows to fit the button row.
MessageBoxLayout LayoutMessageBox(const MessageBoxModel& model, int screenWidth, int screenHeight) {
  MessageBoxLayout layout;
  // The host's cap is ScrX - 10 columns of text (ScrX: the last column), so that the frame, its
  // margins and the shadow still fit on the screen.
  const size_t maxText = static_cast<size_t>(std::max(screenWidth - 11, 10));
  layout.Lines = model.Body;
  std::wstring buttonRow;
  std::vector<std::pair<size_t, std::wstring>> buttons;
  for (const auto& button : model.Buttons) {
    // The first button is the box's default and wears braces (far/message.cpp, MessageImpl:
    // DIF_DEFAULTBUTTON on the first button).
    const bool isDefault = buttonRow.empty();
    if (!buttonRow.empty())
      buttonRow += L" ";
    const std::wstring shown =
        isDefault ? L"{ " + StripHotkey(button) + L" }" : L"[ " + StripHotkey(button) + L" ]";
    // Each button's offset is measured from the start of the row, with one space between buttons.
    buttons.emplace_back(buttonRow.size(), shown);
    buttonRow += shown;
  }
  size_t width = model.Title.size() + 2;
  for (const auto& line : layout.Lines)
    if (!IsSeparator(line))
      width = std::max(width, line.size());
  // The button row wins over the cap. A 100-column line on an 80-column screen gives a width of 69
  // unless the buttons take more.
  width = std::max(std::min(width, maxText), buttonRow.size());
  for (const auto& line : layout.Lines)
    layout.EditFields.push_back(!IsSeparator(line) && line.size() > width);
  layout.TextWidth = static_cast<int>(width);
  // The box is 10 columns wider than the text. Its height is the lines plus 4, plus 2 for the
  // separator and row when there are buttons. For example, 2 lines, buttons and width 20 give a 30
  // by 8 box.
  const int boxWidth = static_cast<int>(width) + 10;
  const int boxHeight = static_cast<int>(layout.Lines.size()) + (buttons.empty() ? 0 : 2) + 4;
  // The box is centred. When it is larger than the screen it is pinned to column or row 0.
  layout.X1 = std::max((screenWidth - boxWidth) / 2, 0);
  layout.Y1 = std::max((screenHeight - boxHeight) / 2, 0);
  layout.X2 = layout.X1 + boxWidth - 1;
  layout.Y2 = layout.Y1 + boxHeight - 1;
  // The button row is centred across the whole box.
  const int buttonStart = layout.X1 + (boxWidth - static_cast<int>(buttonRow.size())) / 2;
  for (const auto& [offset, text] : buttons)
    layout.Buttons.emplace_back(buttonStart + static_cast<int>(offset), text);
  return layout;
}

void DrawMessageBox(CellScreen& screen, const MessageBoxModel& model) {
  const auto layout = LayoutMessageBox(model, screen.Width(), screen.Height());
  const CellColor color = model.Warning ? CellColor::Warning : CellColor::Box;
  const CellColor focus = model.Warning ? CellColor::WarningFocus : CellColor::BoxFocus;
  screen.Fill(layout.X1, layout.Y1, layout.X2, layout.Y2, L' ', color);
  // The frame sits 3 columns and 1 row inside the filled area. Body text starts 2 columns inside
  // the frame.
  const int fx1 = layout.X1 + 3, fy1 = layout.Y1 + 1, fx2 = layout.X2 - 3, fy2 = layout.Y2 - 1;
  screen.Frame(fx1, fy1, fx2, fy2, BoxStyle::Double, color, model.Title);
  const int textWidth = layout.TextWidth;
  int y = fy1 + 1;
  for (size_t i = 0; i < layout.Lines.size(); ++i) {
    const std::wstring& line = layout.Lines[i];
    if (layout.EditFields[i]) {
      // A read-only edit line across the box, scrolled to its start.
      screen.Fill(fx1 + 2, y, fx1 + 1 + textWidth, y, L' ', CellColor::BoxSelected);
      screen.Text(fx1 + 2, y, line.substr(0, static_cast<size_t>(textWidth)),
                  CellColor::BoxSelected);
    } else if (IsSeparator(line)) {
      // \x02 draws a double rule and anything else a single one. The rule's ends join the double
      // frame.
      const auto style = line[0] == L'\x02' ? BoxStyle::Double : BoxStyle::Single;
      screen.Separator(fx1, fx2, y, style, BoxStyle::Double, color);
      // Text after the marker is centred on the rule with a space on each side. The text's length,
      // size - 1, plus the 2 spaces gives size + 1.
      if (line.size() > 1)
        screen.Text(fx1 + (fx2 - fx1 + 1 - static_cast<int>(line.size() + 1)) / 2, y,
                    L" " + line.substr(1) + L" ", color);
    } else {
      const std::wstring shown = line.substr(0, static_cast<size_t>(std::max(textWidth, 0)));
      // Lines are centred within the text width unless LeftAlign is set.
      const int x =
          model.LeftAlign ? fx1 + 2 : fx1 + 2 + (textWidth - static_cast<int>(shown.size())) / 2;
      screen.Text(x, y, shown, color);
    }
    ++y;
  }
  if (!layout.Buttons.empty()) {
    // A single rule divides the body from the button row. A Focus value that matches no index
    // highlights no button.
    screen.Separator(fx1, fx2, y++, BoxStyle::Single, BoxStyle::Double, color);
    for (size_t b = 0; b < layout.Buttons.size(); ++b)
      screen.Text(layout.Buttons[b].first, y, layout.Buttons[b].second,
                  static_cast<int>(b) == model.Focus ? focus : color);
  }
}
