#include "framework/dialogs/Dialog.h"

namespace Pine {

namespace {
// Top and bottom content insets of a dialog without background, texts or buttons.
constexpr int contentInsetsHeight = 24 + 24;
} // namespace

Dialog::Dialog(PineImage* backgroundImage, PineImage* buttonImage, const std::string& dialogName,
               bool isModal, const std::wstring& header, const std::wstring& lines,
               const std::wstring& footer, int buttonMode)
    : modal(isModal) {
    (void)backgroundImage;
    (void)buttonImage;
    (void)header;
    (void)lines;
    (void)footer;
    (void)buttonMode;
    name = dialogName;
    hasTransparencies = true;
}

int Dialog::GetPreferredHeight(int width) {
    (void)width;
    return contentInsetsHeight;
}

bool Dialog::IsModal() {
    return modal;
}

} // namespace Pine
