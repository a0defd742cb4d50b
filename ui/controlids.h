// Identifiers of the main dialog, its icons and its controls. A control's id routes its
// commands; its name is the control's objectName.
#pragma once

namespace zelvoni {

inline constexpr int IDD_MAIN = 102;
inline constexpr int IDI_APP = 106;
inline constexpr int IDI_BROWSE = 107;

// The dialog's own commands for Enter and Escape; both do nothing.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

inline constexpr int IDC_EDIT_EXTENSIONS = 1013;
inline constexpr int IDC_COMBO_SAVE_TO = 1017;
inline constexpr int IDC_COMBO_FORMAT = 1018;
inline constexpr int IDC_CHECK_SUBFOLDERS = 1019;
inline constexpr int IDC_EDIT_SOURCE = 1020;
inline constexpr int IDC_BTN_BROWSE_SOURCE = 1021;
inline constexpr int IDC_EDIT_CUSTOM_FOLDER = 1022;
inline constexpr int IDC_BTN_BROWSE_CUSTOM = 1023;
inline constexpr int IDC_EDIT_PREFIX = 1024;
inline constexpr int IDC_BTN_CREATE = 1025;
inline constexpr int IDC_BTN_HELP = 1026;
inline constexpr int IDC_BTN_ABOUT = 1027;
inline constexpr int IDC_BTN_CLOSE = 1028;
inline constexpr int IDC_CHECK_DELETE_PREVIOUS = 1029;
inline constexpr int IDC_COMBO_NAME = 1030;
inline constexpr int IDC_EDIT_SEPARATOR = 1031;
inline constexpr int IDC_COMBO_ORDER1 = 1032;
inline constexpr int IDC_COMBO_ORDER2 = 1033;
inline constexpr int IDC_CHECK_REVERSE1 = 1034;
inline constexpr int IDC_CHECK_REVERSE2 = 1035;

} // namespace zelvoni
