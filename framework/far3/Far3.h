// Our declaration of the Far Manager 3 plugin interface, binary-compatible with the 64-bit host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/WinTypes.h"

// ---------------------------------------------------------------------------------------------
// Versions

enum VERSION_STAGE {
  // Stage of a VersionInfo. The host reads these as raw integers, so the values must not be
  // renumbered.
  VS_RELEASE = 0,
  VS_ALPHA = 1,
  VS_BETA = 2,
  VS_RC = 3,
  VS_SPECIAL = 4,
  VS_PRIVATE = 5,
};

// The host reads the fields by position: Major, Minor, Revision, Build, then Stage, all
// DWORD-sized. Reordering them or changing a type breaks every version the plugin reports.
struct VersionInfo {
  DWORD Major;
  DWORD Minor;
  DWORD Revision;
  DWORD Build;
  VERSION_STAGE Stage;
};

// The host's own argument order: Revision comes before Build.
constexpr VersionInfo MakeFarVersion(DWORD Major, DWORD Minor, DWORD Revision, DWORD Build,
                                     VERSION_STAGE Stage) {
  // Aggregate initialisation fills the fields in declaration order, so swapping two arguments
  // builds a different version without an error: MakeFarVersion(3, 0, 0, 6682, VS_RELEASE) gives
  // Revision 0 and Build 6682.
  return VersionInfo{Major, Minor, Revision, Build, Stage};
}

// The four constants together name 3.0.0.6682, the host interface whose binary layout these
// declarations follow.
inline constexpr DWORD FARMANAGERVERSION_MAJOR = 3;
inline constexpr DWORD FARMANAGERVERSION_MINOR = 0;
inline constexpr DWORD FARMANAGERVERSION_REVISION = 0;
inline constexpr DWORD FARMANAGERVERSION_BUILD = 6682;

// ---------------------------------------------------------------------------------------------
// 64-bit flag sets

using FARDIALOGITEMFLAGS = unsigned long long;
// Every flag set here is unsigned long long because the host's structures keep flags in 64-bit
// fields. A narrower type would move every later member of those structures.
inline constexpr FARDIALOGITEMFLAGS DIF_NONE = 0;
inline constexpr FARDIALOGITEMFLAGS DIF_BOXCOLOR = 0x0000000000000200ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_GROUP = 0x0000000000000400ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_LEFTTEXT = 0x0000000000000800ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_MOVESELECT = 0x0000000000001000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_SHOWAMPERSAND = 0x0000000000002000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_CENTERGROUP = 0x0000000000004000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_NOBRACKETS = 0x0000000000008000ULL;
// This is the same bit as DIF_NOBRACKETS. The host reads dialog item flags according to the item's
// type, so one bit can mean different things on a button and on an edit field. Several later
// groups reuse bits in the same way.
inline constexpr FARDIALOGITEMFLAGS DIF_MANUALADDHISTORY = 0x0000000000008000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_SEPARATOR = 0x0000000000010000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_SEPARATOR2 = 0x0000000000020000ULL;
// DIF_SEPARATOR2, DIF_EDITOR and DIF_LISTNOAMPERSAND all use 0x20000, so testing an item's Flags
// for one of them is only meaningful once its Type is known.
inline constexpr FARDIALOGITEMFLAGS DIF_EDITOR = 0x0000000000020000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_LISTNOAMPERSAND = 0x0000000000020000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_LISTNOBOX = 0x0000000000040000ULL;
// Four names share 0x40000. Setting DIF_HISTORY on a button item therefore sets DIF_BTNNOCLOSE as
// far as the host is concerned.
inline constexpr FARDIALOGITEMFLAGS DIF_HISTORY = 0x0000000000040000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_BTNNOCLOSE = 0x0000000000040000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_CENTERTEXT = 0x0000000000040000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_SEPARATORUSER = 0x0000000000080000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_SETSHIELD = 0x0000000000080000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_EDITEXPAND = 0x0000000000080000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_DROPDOWNLIST = 0x0000000000100000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_USELASTHISTORY = 0x0000000000200000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_MASKEDIT = 0x0000000000400000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_LISTTRACKMOUSE = 0x0000000000400000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_LISTTRACKMOUSEINFOCUS = 0x0000000000800000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_SELECTONENTRY = 0x0000000000800000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_3STATE = 0x0000000000800000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_EDITPATH = 0x0000000001000000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_LISTWRAPMODE = 0x0000000001000000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_NOAUTOCOMPLETE = 0x0000000002000000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_LISTAUTOHIGHLIGHT = 0x0000000002000000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_LISTNOCLOSE = 0x0000000004000000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_EDITPATHEXEC = 0x0000000004000000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_HIDDEN = 0x0000000010000000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_READONLY = 0x0000000020000000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_NOFOCUS = 0x0000000040000000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_DISABLE = 0x0000000080000000ULL;
// From here on the flags use bits above 31, so a 32-bit type would drop DIF_DEFAULTBUTTON,
// DIF_FOCUS and every flag after them.
inline constexpr FARDIALOGITEMFLAGS DIF_DEFAULTBUTTON = 0x0000000100000000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_FOCUS = 0x0000000200000000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_RIGHTTEXT = 0x0000000400000000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_WORDWRAP = 0x0000000800000000ULL;
inline constexpr FARDIALOGITEMFLAGS DIF_HOMEITEM = 0x0000002000000000ULL;

using FARMESSAGEFLAGS = unsigned long long;
inline constexpr FARMESSAGEFLAGS FMSG_NONE = 0;
inline constexpr FARMESSAGEFLAGS FMSG_WARNING = 0x0000000000000001ULL;
inline constexpr FARMESSAGEFLAGS FMSG_ERRORTYPE = 0x0000000000000002ULL;
inline constexpr FARMESSAGEFLAGS FMSG_KEEPBACKGROUND = 0x0000000000000004ULL;
inline constexpr FARMESSAGEFLAGS FMSG_LEFTALIGN = 0x0000000000000008ULL;
inline constexpr FARMESSAGEFLAGS FMSG_ALLINONE = 0x0000000000000010ULL;
// FMSG_MB_* form a 3-bit field, not independent bits.
inline constexpr FARMESSAGEFLAGS FMSG_MB_OK = 0x0000000000010000ULL;
// The values 1 to 6 sit in bits 16 to 18. OR-ing two of them gives a third: FMSG_MB_OK |
// FMSG_MB_OKCANCEL is 0x30000, which is FMSG_MB_ABORTRETRYIGNORE. Pass exactly one.
inline constexpr FARMESSAGEFLAGS FMSG_MB_OKCANCEL = 0x0000000000020000ULL;
inline constexpr FARMESSAGEFLAGS FMSG_MB_ABORTRETRYIGNORE = 0x0000000000030000ULL;
inline constexpr FARMESSAGEFLAGS FMSG_MB_YESNO = 0x0000000000040000ULL;
inline constexpr FARMESSAGEFLAGS FMSG_MB_YESNOCANCEL = 0x0000000000050000ULL;
inline constexpr FARMESSAGEFLAGS FMSG_MB_RETRYCANCEL = 0x0000000000060000ULL;

using PLUGIN_FLAGS = unsigned long long;
// These go in PluginInfo::Flags, which the plugin fills in for the host.
inline constexpr PLUGIN_FLAGS PF_NONE = 0;
inline constexpr PLUGIN_FLAGS PF_PRELOAD = 0x0000000000000001ULL;
inline constexpr PLUGIN_FLAGS PF_DISABLEPANELS = 0x0000000000000002ULL;
// PF_EDITOR, PF_VIEWER and PF_DIALOG ask the host to offer the plugin's menu items inside editor,
// viewer and dialog windows as well.
inline constexpr PLUGIN_FLAGS PF_EDITOR = 0x0000000000000004ULL;
inline constexpr PLUGIN_FLAGS PF_VIEWER = 0x0000000000000008ULL;
inline constexpr PLUGIN_FLAGS PF_FULLCMDLINE = 0x0000000000000010ULL;
inline constexpr PLUGIN_FLAGS PF_DIALOG = 0x0000000000000020ULL;

using PANELINFOFLAGS = unsigned long long;
// The host sets these in PanelInfo::Flags for FCTL_GETPANELINFO; the plugin only tests them.
inline constexpr PANELINFOFLAGS PFLAGS_NONE = 0;
inline constexpr PANELINFOFLAGS PFLAGS_SHOWHIDDEN = 0x0000000000000001ULL;
inline constexpr PANELINFOFLAGS PFLAGS_HIGHLIGHT = 0x0000000000000002ULL;
inline constexpr PANELINFOFLAGS PFLAGS_REVERSESORTORDER = 0x0000000000000004ULL;
inline constexpr PANELINFOFLAGS PFLAGS_USESORTGROUPS = 0x0000000000000008ULL;
inline constexpr PANELINFOFLAGS PFLAGS_SELECTEDFIRST = 0x0000000000000010ULL;
inline constexpr PANELINFOFLAGS PFLAGS_REALNAMES = 0x0000000000000020ULL;
// Tells the left panel from the right. It says nothing about which panel is active; PFLAGS_FOCUS
// does that.
inline constexpr PANELINFOFLAGS PFLAGS_PANELLEFT = 0x0000000000000080ULL;
inline constexpr PANELINFOFLAGS PFLAGS_DIRECTORIESFIRST = 0x0000000000000100ULL;
inline constexpr PANELINFOFLAGS PFLAGS_USECRC32 = 0x0000000000000200ULL;
inline constexpr PANELINFOFLAGS PFLAGS_PLUGIN = 0x0000000000000800ULL;
inline constexpr PANELINFOFLAGS PFLAGS_VISIBLE = 0x0000000000001000ULL;
inline constexpr PANELINFOFLAGS PFLAGS_FOCUS = 0x0000000000002000ULL;
inline constexpr PANELINFOFLAGS PFLAGS_ALTERNATIVENAMES = 0x0000000000004000ULL;
inline constexpr PANELINFOFLAGS PFLAGS_SHORTCUT = 0x0000000000008000ULL;

using PLUGINPANELITEMFLAGS = unsigned long long;
inline constexpr PLUGINPANELITEMFLAGS PPIF_NONE = 0;
// These two sit in bits 30 and 31 of PluginPanelItem::Flags.
inline constexpr PLUGINPANELITEMFLAGS PPIF_SELECTED = 0x0000000040000000ULL;
inline constexpr PLUGINPANELITEMFLAGS PPIF_PROCESSDESCR = 0x0000000080000000ULL;

using EDITOR_FLAGS = unsigned long long;
// These are passed as the Flags argument of FARAPIEDITOR.
inline constexpr EDITOR_FLAGS EF_NONE = 0;
inline constexpr EDITOR_FLAGS EF_NONMODAL = 0x0000000000000001ULL;
inline constexpr EDITOR_FLAGS EF_CREATENEW = 0x0000000000000002ULL;
inline constexpr EDITOR_FLAGS EF_ENABLE_F6 = 0x0000000000000004ULL;
inline constexpr EDITOR_FLAGS EF_DISABLEHISTORY = 0x0000000000000008ULL;
inline constexpr EDITOR_FLAGS EF_DELETEONCLOSE = 0x0000000000000010ULL;
inline constexpr EDITOR_FLAGS EF_IMMEDIATERETURN = 0x0000000000000100ULL;
inline constexpr EDITOR_FLAGS EF_DELETEONLYFILEONCLOSE = 0x0000000000000200ULL;
inline constexpr EDITOR_FLAGS EF_LOCKED = 0x0000000000000400ULL;
inline constexpr EDITOR_FLAGS EF_DISABLESAVEPOS = 0x0000000000000800ULL;
// The open mode is a 4-bit field in bits 28 to 31, not a set of independent bits. Mask with
// EF_OPENMODE_MASK and compare the result: BREAKIFOPEN (0x3 in the field) has both the NEWIFOPEN
// and USEEXISTING bits set.
inline constexpr EDITOR_FLAGS EF_OPENMODE_MASK = 0x00000000F0000000ULL;
// This is zero within the field, so it is the mode the host gets when no open mode is given.
inline constexpr EDITOR_FLAGS EF_OPENMODE_QUERY = 0x0000000000000000ULL;
inline constexpr EDITOR_FLAGS EF_OPENMODE_NEWIFOPEN = 0x0000000010000000ULL;
inline constexpr EDITOR_FLAGS EF_OPENMODE_USEEXISTING = 0x0000000020000000ULL;
inline constexpr EDITOR_FLAGS EF_OPENMODE_BREAKIFOPEN = 0x0000000030000000ULL;
inline constexpr EDITOR_FLAGS EF_OPENMODE_RELOADIFOPEN = 0x0000000040000000ULL;

using VIEWER_FLAGS = unsigned long long;
// These are passed as the Flags argument of FARAPIVIEWER. They follow the EF_ values for the
// options the two share, except DELETEONCLOSE, which is 2 here.
inline constexpr VIEWER_FLAGS VF_NONE = 0;
inline constexpr VIEWER_FLAGS VF_NONMODAL = 0x0000000000000001ULL;
inline constexpr VIEWER_FLAGS VF_DELETEONCLOSE = 0x0000000000000002ULL;
inline constexpr VIEWER_FLAGS VF_ENABLE_F6 = 0x0000000000000004ULL;
inline constexpr VIEWER_FLAGS VF_DISABLEHISTORY = 0x0000000000000008ULL;
inline constexpr VIEWER_FLAGS VF_IMMEDIATERETURN = 0x0000000000000100ULL;
inline constexpr VIEWER_FLAGS VF_DELETEONLYFILEONCLOSE = 0x0000000000000200ULL;

using FARDIALOGFLAGS = unsigned long long;
// These are passed as the Flags argument of FARAPIDIALOGINIT.
inline constexpr FARDIALOGFLAGS FDLG_NONE = 0;
inline constexpr FARDIALOGFLAGS FDLG_WARNING = 0x0000000000000001ULL;
inline constexpr FARDIALOGFLAGS FDLG_SMALLDIALOG = 0x0000000000000002ULL;
inline constexpr FARDIALOGFLAGS FDLG_NODRAWSHADOW = 0x0000000000000004ULL;
inline constexpr FARDIALOGFLAGS FDLG_NODRAWPANEL = 0x0000000000000008ULL;
inline constexpr FARDIALOGFLAGS FDLG_KEEPCONSOLETITLE = 0x0000000000000010ULL;
inline constexpr FARDIALOGFLAGS FDLG_NONMODAL = 0x0000000000000020ULL;
inline constexpr FARDIALOGFLAGS FDLG_STAY_ON_TOP = 0x0000000000000040ULL;

// The low word may carry a check-mark character.
using LISTITEMFLAGS = unsigned long long;
inline constexpr LISTITEMFLAGS LIF_NONE = 0;
// State bits start at bit 16, above the low word, so a mark character up to 0xFFFF OR-ed into
// Flags cannot set a state by accident.
inline constexpr LISTITEMFLAGS LIF_SELECTED = 0x0000000000010000ULL;
inline constexpr LISTITEMFLAGS LIF_CHECKED = 0x0000000000020000ULL;
inline constexpr LISTITEMFLAGS LIF_SEPARATOR = 0x0000000000040000ULL;
inline constexpr LISTITEMFLAGS LIF_DISABLE = 0x0000000000080000ULL;
inline constexpr LISTITEMFLAGS LIF_GRAYED = 0x0000000000100000ULL;
inline constexpr LISTITEMFLAGS LIF_HIDDEN = 0x0000000000200000ULL;
// Bit 31, well apart from the other list states.
inline constexpr LISTITEMFLAGS LIF_DELETEUSERDATA = 0x0000000080000000ULL;

using MENUITEMFLAGS = unsigned long long;
// Each MIF_ flag has the same value as the LIF_ flag of the same name (both CHECKED flags are
// 0x20000), so menu and list item flags can be mapped bit for bit.
inline constexpr MENUITEMFLAGS MIF_NONE = 0;
inline constexpr MENUITEMFLAGS MIF_SELECTED = 0x0000000000010000ULL;
inline constexpr MENUITEMFLAGS MIF_CHECKED = 0x0000000000020000ULL;
inline constexpr MENUITEMFLAGS MIF_SEPARATOR = 0x0000000000040000ULL;
inline constexpr MENUITEMFLAGS MIF_DISABLE = 0x0000000000080000ULL;
inline constexpr MENUITEMFLAGS MIF_GRAYED = 0x0000000000100000ULL;
inline constexpr MENUITEMFLAGS MIF_HIDDEN = 0x0000000000200000ULL;

using FARMENUFLAGS = unsigned long long;
// These are passed as the Flags argument of FARAPIMENU; each one is a separate bit and they may be
// combined.
inline constexpr FARMENUFLAGS FMENU_NONE = 0;
inline constexpr FARMENUFLAGS FMENU_SHOWAMPERSAND = 0x0000000000000001ULL;
inline constexpr FARMENUFLAGS FMENU_WRAPMODE = 0x0000000000000002ULL;
inline constexpr FARMENUFLAGS FMENU_AUTOHIGHLIGHT = 0x0000000000000004ULL;
inline constexpr FARMENUFLAGS FMENU_REVERSEAUTOHIGHLIGHT = 0x0000000000000008ULL;
inline constexpr FARMENUFLAGS FMENU_CHANGECONSOLETITLE = 0x0000000000000010ULL;
inline constexpr FARMENUFLAGS FMENU_SHOWNOBOX = 0x0000000000000020ULL;
inline constexpr FARMENUFLAGS FMENU_SHOWSHORTBOX = 0x0000000000000040ULL;
inline constexpr FARMENUFLAGS FMENU_SHOWSINGLEBOX = 0x0000000000000080ULL;
inline constexpr FARMENUFLAGS FMENU_NODRAWSHADOW = 0x0000000000000100ULL;

using INPUTBOXFLAGS = unsigned long long;
// These are passed as the Flags argument of FARAPIINPUTBOX.
inline constexpr INPUTBOXFLAGS FIB_NONE = 0;
inline constexpr INPUTBOXFLAGS FIB_ENABLEEMPTY = 0x0000000000000001ULL;
inline constexpr INPUTBOXFLAGS FIB_PASSWORD = 0x0000000000000002ULL;
inline constexpr INPUTBOXFLAGS FIB_EXPANDENV = 0x0000000000000004ULL;
inline constexpr INPUTBOXFLAGS FIB_NOUSELASTHISTORY = 0x0000000000000008ULL;
inline constexpr INPUTBOXFLAGS FIB_BUTTONS = 0x0000000000000010ULL;
inline constexpr INPUTBOXFLAGS FIB_NOAMPERSAND = 0x0000000000000020ULL;
inline constexpr INPUTBOXFLAGS FIB_EDITPATH = 0x0000000000000040ULL;
inline constexpr INPUTBOXFLAGS FIB_EDITPATHEXEC = 0x0000000000000080ULL;

// Flag sets of functions no part of the plugin calls; typed so the tables keep their shape.
using FARCOLORFLAGS = unsigned long long;
using FARHELPFLAGS = unsigned long long;
using COLORDIALOGFLAGS = unsigned long long;
using XLAT_FLAGS = unsigned long long;
using FRSMODE = unsigned long long;
using PROCESSNAME_FLAGS = unsigned long long;
using MKLINK_FLAGS = unsigned long long;
using FARFORMATFILESIZEFLAGS = unsigned long long;

// ---------------------------------------------------------------------------------------------
// Enumerations

enum OPENFROM {
  // OpenInfo::OpenFrom tells Open how the plugin was invoked, and with that, which structure
  // OpenInfo::Data points to, if any.
  OPEN_LEFTDISKMENU = 0,
  OPEN_PLUGINSMENU = 1,
  OPEN_FINDLIST = 2,
  OPEN_SHORTCUT = 3,
  OPEN_COMMANDLINE = 4,
  OPEN_EDITOR = 5,
  OPEN_VIEWER = 6,
  OPEN_FILEPANEL = 7,
  OPEN_DIALOG = 8,
  OPEN_ANALYSE = 9,
  OPEN_RIGHTDISKMENU = 10,
  // OPEN_LUAMACRO jumps to 100, so the enumeration is not contiguous: an array indexed by OPENFROM
  // would need 101 slots.
  OPEN_FROMMACRO = 11,
  OPEN_LUAMACRO = 100,
};

enum FARDIALOGITEMTYPES {
  // This is the type stored in FarDialogItem::Type, in the host's numbering.
  DI_TEXT = 0,
  DI_VTEXT = 1,
  DI_SINGLEBOX = 2,
  DI_DOUBLEBOX = 3,
  DI_EDIT = 4,
  DI_PSWEDIT = 5,
  DI_FIXEDIT = 6,
  DI_BUTTON = 7,
  DI_CHECKBOX = 8,
  DI_RADIOBUTTON = 9,
  DI_COMBOBOX = 10,
  DI_LISTBOX = 11,
  // This jumps to 255 after the list box; such an item shows the cells that FarDialogItem::VBuf
  // points to.
  DI_USERCONTROL = 255,
};

// Values 8 and 21 of DM_ and 4104 of DN_ are gaps in the host's numbering.
enum FARMESSAGE {
  // DM_ messages go from the plugin to the host through SendDlgMessage, and DN_ notifications come
  // from the host into the dialog procedure. Both travel in the same Msg argument, which is why
  // they share one enumeration.
  DM_FIRST = 0,
  DM_CLOSE = 1,
  DM_ENABLE = 2,
  DM_ENABLEREDRAW = 3,
  DM_GETDLGDATA = 4,
  DM_GETDLGITEM = 5,
  DM_GETDLGRECT = 6,
  DM_GETTEXT = 7,
  DM_KEY = 9,
  DM_MOVEDIALOG = 10,
  DM_SETDLGDATA = 11,
  DM_SETDLGITEM = 12,
  DM_SETFOCUS = 13,
  DM_REDRAW = 14,
  DM_SETTEXT = 15,
  DM_SETMAXTEXTLENGTH = 16,
  DM_SHOWDIALOG = 17,
  DM_GETFOCUS = 18,
  DM_GETCURSORPOS = 19,
  DM_SETCURSORPOS = 20,
  DM_SETTEXTPTR = 22,
  DM_SHOWITEM = 23,
  DM_ADDHISTORY = 24,
  DM_GETCHECK = 25,
  DM_SETCHECK = 26,
  DM_SET3STATE = 27,
  DM_LISTSORT = 28,
  DM_LISTGETITEM = 29,
  DM_LISTGETCURPOS = 30,
  DM_LISTSETCURPOS = 31,
  DM_LISTDELETE = 32,
  DM_LISTADD = 33,
  DM_LISTADDSTR = 34,
  DM_LISTUPDATE = 35,
  DM_LISTINSERT = 36,
  DM_LISTFINDSTRING = 37,
  DM_LISTINFO = 38,
  DM_LISTGETDATA = 39,
  DM_LISTSETDATA = 40,
  DM_LISTSETTITLES = 41,
  DM_LISTGETTITLES = 42,
  DM_RESIZEDIALOG = 43,
  DM_SETITEMPOSITION = 44,
  DM_GETDROPDOWNOPENED = 45,
  DM_SETDROPDOWNOPENED = 46,
  DM_SETHISTORY = 47,
  DM_GETITEMPOSITION = 48,
  DM_SETINPUTNOTIFY = 49,
  // This is an alias of DM_SETINPUTNOTIFY with the same value, so a switch over FARMESSAGE cannot
  // list both as case labels.
  DM_SETMOUSEEVENTNOTIFY = DM_SETINPUTNOTIFY,
  DM_EDITUNCHANGEDFLAG = 50,
  DM_GETITEMDATA = 51,
  DM_SETITEMDATA = 52,
  DM_LISTSET = 53,
  DM_GETCURSORSIZE = 54,
  DM_SETCURSORSIZE = 55,
  DM_LISTGETDATASIZE = 56,
  DM_GETSELECTION = 57,
  DM_SETSELECTION = 58,
  DM_GETEDITPOSITION = 59,
  DM_SETEDITPOSITION = 60,
  DM_SETCOMBOBOXEVENT = 61,
  DM_GETCOMBOBOXEVENT = 62,
  DM_GETCONSTTEXTPTR = 63,
  DM_GETDLGITEMSHORT = 64,
  DM_SETDLGITEMSHORT = 65,
  DM_GETDIALOGINFO = 66,
  DM_GETDIALOGTITLE = 67,

  // Notifications start at 0x1000, well above the last DM_ value of 67, so the two ranges cannot
  // collide.
  DN_FIRST = 0x1000,
  DN_BTNCLICK = 0x1001,
  DN_CTLCOLORDIALOG = 0x1002,
  DN_CTLCOLORDLGITEM = 0x1003,
  DN_CTLCOLORDLGLIST = 0x1004,
  DN_DRAWDIALOG = 0x1005,
  DN_DRAWDLGITEM = 0x1006,
  DN_EDITCHANGE = 0x1007,
  DN_GOTFOCUS = 0x1009,
  DN_HELP = 0x100A,
  DN_HOTKEY = 0x100B,
  DN_INITDIALOG = 0x100C,
  DN_KILLFOCUS = 0x100D,
  DN_LISTCHANGE = 0x100E,
  DN_DRAGGED = 0x100F,
  DN_RESIZECONSOLE = 0x1010,
  DN_DRAWDIALOGDONE = 0x1011,
  DN_LISTHOTKEY = 0x1012,
  DN_INPUT = 0x1013,
  DN_CONTROLINPUT = 0x1014,
  DN_CLOSE = 0x1015,
  DN_GETVALUE = 0x1016,
  DN_DROPDOWNOPENED = 0x1017,
  DN_DRAWDLGITEMDONE = 0x1018,

  // A plugin's own messages start here, above both the DM_ and DN_ ranges, so they cannot be
  // mistaken for the host's messages.
  DM_USER = 0x4000,
};

enum FARCHECKEDSTATE {
  // These are the values of DM_SETCHECK, DM_GETCHECK and FarDialogItem::Selected for check boxes.
  // BSTATE_TOGGLE is a request to flip the state, not a state the host reports.
  BSTATE_UNCHECKED = 0,
  BSTATE_CHECKED = 1,
  BSTATE_3STATE = 2,
  BSTATE_TOGGLE = 3,
};

enum FARCOMBOBOXEVENTTYPE {
  // These are bits for DM_SETCOMBOBOXEVENT and can be OR-ed together: 3 asks for both key and
  // mouse events. The numbering starts at 1 so that 0 means neither.
  CBET_KEY = 1,
  CBET_MOUSE = 2,
};

enum FILE_CONTROL_COMMANDS {
  // Commands for PanelControl. The numbers 18 and 33 are not named, and the host receives each
  // value as a raw integer.
  FCTL_CLOSEPANEL = 0,
  FCTL_GETPANELINFO = 1,
  FCTL_UPDATEPANEL = 2,
  FCTL_REDRAWPANEL = 3,
  FCTL_GETCMDLINE = 4,
  FCTL_SETCMDLINE = 5,
  FCTL_SETSELECTION = 6,
  FCTL_SETVIEWMODE = 7,
  FCTL_INSERTCMDLINE = 8,
  FCTL_SETUSERSCREEN = 9,
  FCTL_SETPANELDIRECTORY = 10,
  FCTL_SETCMDLINEPOS = 11,
  FCTL_GETCMDLINEPOS = 12,
  FCTL_SETSORTMODE = 13,
  FCTL_SETSORTORDER = 14,
  FCTL_SETCMDLINESELECTION = 15,
  FCTL_GETCMDLINESELECTION = 16,
  FCTL_CHECKPANELSEXIST = 17,
  FCTL_GETUSERSCREEN = 19,
  FCTL_ISACTIVEPANEL = 20,
  // The item commands fill a caller-supplied FarGetPluginPanelItem. Called with a null Item, the
  // host returns the byte size it needs, so a size query can be followed by a second call with a
  // buffer of that Size.
  FCTL_GETPANELITEM = 21,
  FCTL_GETSELECTEDPANELITEM = 22,
  FCTL_GETCURRENTPANELITEM = 23,
  FCTL_GETPANELDIRECTORY = 24,
  FCTL_GETCOLUMNTYPES = 25,
  FCTL_GETCOLUMNWIDTHS = 26,
  FCTL_BEGINSELECTION = 27,
  FCTL_ENDSELECTION = 28,
  FCTL_CLEARSELECTION = 29,
  FCTL_SETDIRECTORIESFIRST = 30,
  FCTL_GETPANELFORMAT = 31,
  FCTL_GETPANELHOSTFILE = 32,
  FCTL_GETPANELPREFIX = 34,
  FCTL_SETACTIVEPANEL = 35,
};

enum PANELINFOTYPE {
  // This is the kind of panel reported in PanelInfo::PanelType.
  PTYPE_FILEPANEL = 0,
  PTYPE_TREEPANEL = 1,
  PTYPE_QVIEWPANEL = 2,
  PTYPE_INFOPANEL = 3,
};

enum OPENPANELINFO_SORTMODES {
  // SM_COUNT counts the built-in modes 0 to 15, with SM_FULLNAME aliasing SM_NAME. Modes a plugin
  // defines for itself start at SM_USER.
  SM_DEFAULT = 0,
  SM_UNSORTED = 1,
  SM_NAME = 2,
  SM_FULLNAME = SM_NAME,
  SM_EXT = 3,
  SM_MTIME = 4,
  SM_CTIME = 5,
  SM_ATIME = 6,
  SM_SIZE = 7,
  SM_DESCR = 8,
  SM_OWNER = 9,
  SM_COMPRESSEDSIZE = 10,
  SM_NUMLINKS = 11,
  SM_NUMSTREAMS = 12,
  SM_STREAMSSIZE = 13,
  SM_NAMEONLY = 14,
  SM_CHTIME = 15,
  SM_COUNT = 16,
  SM_USER = 100000,
};

enum ADVANCED_CONTROL_COMMANDS {
  // Commands for AdvControl. The numbers 1, 5, 11 to 15, 17 and 18 are not named here; the values
  // must match the host's exactly because they travel as raw integers.
  ACTL_GETFARMANAGERVERSION = 0,
  ACTL_WAITKEY = 2,
  ACTL_GETCOLOR = 3,
  ACTL_GETARRAYCOLOR = 4,
  ACTL_GETWINDOWINFO = 6,
  ACTL_GETWINDOWCOUNT = 7,
  ACTL_SETCURRENTWINDOW = 8,
  ACTL_COMMIT = 9,
  ACTL_GETFARHWND = 10,
  ACTL_SETARRAYCOLOR = 16,
  ACTL_REDRAWALL = 19,
  // The host does not read Param2. It hands the same pointer-sized value back in
  // ProcessSynchroEventInfo::Param with Event SE_COMMONSYNCHRO, so any number that fits works.
  // TFarSynchro::Post uses this command, and it may do so from any thread.
  ACTL_SYNCHRO = 20,
  ACTL_SETPROGRESSSTATE = 21,
  ACTL_SETPROGRESSVALUE = 22,
  ACTL_QUIT = 23,
  ACTL_GETFARRECT = 24,
  ACTL_GETCURSORPOS = 25,
  ACTL_SETCURSORPOS = 26,
  ACTL_PROGRESSNOTIFY = 27,
  ACTL_GETWINDOWTYPE = 28,
};

// The one signed enumeration of the interface.
enum WINDOWINFO_TYPE {
  // Because 0 is the desktop, an unknown type must be tested against WTYPE_UNKNOWN (-1), not by
  // testing for zero.
  WTYPE_UNKNOWN = -1,
  WTYPE_DESKTOP = 0,
  WTYPE_PANELS = 1,
  WTYPE_VIEWER = 2,
  WTYPE_EDITOR = 3,
  WTYPE_DIALOG = 4,
  WTYPE_VMENU = 5,
  WTYPE_HELP = 6,
  WTYPE_COMBOBOX = 7,
  WTYPE_GRABBER = 8,
  WTYPE_HMENU = 9,
};

enum SYNCHRO_EVENTS {
  // This is the value of ProcessSynchroEventInfo::Event. A handler should check that Event is
  // SE_COMMONSYNCHRO before treating Param as a value it posted itself.
  SE_COMMONSYNCHRO = 0,
  SE_FOLDERCHANGED = 1,
};

enum DIALOG_EVENTS {
  // This is the value of ProcessDialogEventInfo::Event. It says whether the plugin sees a message
  // before the dialog's own procedure, before the default procedure, or after the dialog's
  // procedure has handled it.
  DE_DLGPROCINIT = 0,
  DE_DEFDLGPROCINIT = 1,
  DE_DLGPROCEND = 2,
};

enum FAR_SETTINGS_CONTROL_COMMANDS {
  // Commands for SettingsControl. SCTL_CREATE opens a handle that SCTL_FREE must release, and the
  // other commands take that handle together with a Root: 0, or a key returned by SCTL_OPENSUBKEY
  // or SCTL_CREATESUBKEY.
  SCTL_CREATE = 0,
  SCTL_FREE = 1,
  SCTL_SET = 2,
  SCTL_GET = 3,
  SCTL_ENUM = 4,
  SCTL_DELETE = 5,
  SCTL_CREATESUBKEY = 6,
  SCTL_OPENSUBKEY = 7,
};

enum FARSETTINGSTYPES {
  // This selects the valid member of the FarSettingsItem union: FST_QWORD uses Number, FST_STRING
  // uses String and FST_DATA uses Data. Reading any other member gives unrelated bits.
  FST_UNKNOWN = 0,
  FST_SUBKEY = 1,
  FST_QWORD = 2,
  FST_STRING = 3,
  FST_DATA = 4,
};

enum FARSETTINGS_SUBFOLDERS {
  // These are Root values for the host's own settings. The ten folder shortcuts are consecutive,
  // so shortcut n is FSSF_FOLDERSHORTCUT_0 + n; for n = 3 that is 9.
  FSSF_ROOT = 0,
  FSSF_HISTORY_CMD = 1,
  FSSF_HISTORY_FOLDER = 2,
  FSSF_HISTORY_VIEW = 3,
  FSSF_HISTORY_EDIT = 4,
  FSSF_HISTORY_EXTERNAL = 5,
  FSSF_FOLDERSHORTCUT_0 = 6,
  FSSF_FOLDERSHORTCUT_1 = 7,
  FSSF_FOLDERSHORTCUT_2 = 8,
  FSSF_FOLDERSHORTCUT_3 = 9,
  FSSF_FOLDERSHORTCUT_4 = 10,
  FSSF_FOLDERSHORTCUT_5 = 11,
  FSSF_FOLDERSHORTCUT_6 = 12,
  FSSF_FOLDERSHORTCUT_7 = 13,
  FSSF_FOLDERSHORTCUT_8 = 14,
  FSSF_FOLDERSHORTCUT_9 = 15,
  FSSF_CONFIRMATIONS = 16,
  FSSF_SYSTEM = 17,
  FSSF_PANEL = 18,
  FSSF_EDITOR = 19,
  FSSF_SCREEN = 20,
  FSSF_DIALOG = 21,
  FSSF_INTERFACE = 22,
  FSSF_PANELLAYOUT = 23,
};

enum FAR_PLUGIN_SETTINGS_LOCATION {
  // This chooses where SCTL_CREATE keeps a plugin's settings and is passed as that call's Param1.
  PSL_ROAMING = 0,
  PSL_LOCAL = 1,
};

enum EDITOR_EXITCODE {
  // EEC_OPEN_ERROR is zero, so a result of the Editor function that tests false means the file
  // could not be opened.
  EEC_OPEN_ERROR = 0,
  EEC_MODIFIED = 1,
  EEC_NOT_MODIFIED = 2,
  EEC_LOADING_INTERRUPTED = 3,
};

enum EDITOR_CONTROL_COMMANDS {
  // Commands for EditorControl; an EditorID of CURRENT_EDITOR addresses the editor in focus. The
  // numbers 21, 24 and 35 are not named here.
  ECTL_GETSTRING = 0,
  ECTL_SETSTRING = 1,
  ECTL_INSERTSTRING = 2,
  ECTL_DELETESTRING = 3,
  ECTL_DELETECHAR = 4,
  ECTL_INSERTTEXT = 5,
  ECTL_GETINFO = 6,
  ECTL_SETPOSITION = 7,
  ECTL_SELECT = 8,
  ECTL_REDRAW = 9,
  ECTL_TABTOREAL = 10,
  ECTL_REALTOTAB = 11,
  ECTL_EXPANDTABS = 12,
  ECTL_SETTITLE = 13,
  ECTL_READINPUT = 14,
  ECTL_PROCESSINPUT = 15,
  ECTL_ADDCOLOR = 16,
  ECTL_GETCOLOR = 17,
  ECTL_SAVEFILE = 18,
  ECTL_QUIT = 19,
  ECTL_SETKEYBAR = 20,
  ECTL_SETPARAM = 22,
  ECTL_GETBOOKMARKS = 23,
  ECTL_DELETEBLOCK = 25,
  ECTL_ADDSESSIONBOOKMARK = 26,
  ECTL_PREVSESSIONBOOKMARK = 27,
  ECTL_NEXTSESSIONBOOKMARK = 28,
  ECTL_CLEARSESSIONBOOKMARKS = 29,
  ECTL_DELETESESSIONBOOKMARK = 30,
  ECTL_GETSESSIONBOOKMARKS = 31,
  ECTL_UNDOREDO = 32,
  ECTL_GETFILENAME = 33,
  ECTL_DELCOLOR = 34,
  ECTL_SUBSCRIBECHANGEEVENT = 36,
  ECTL_UNSUBSCRIBECHANGEEVENT = 37,
  ECTL_GETTITLE = 38,
};

enum EDITOR_CURRENTSTATE {
  // These are bits of EditorInfo::CurState and they combine: 5 means modified and locked.
  ECSTATE_MODIFIED = 1,
  ECSTATE_SAVED = 2,
  ECSTATE_LOCKED = 4,
};

enum FARMACROVARTYPE {
  // Type selects the member of FarMacroValue's union. INTEGER uses Integer, BOOLEAN uses Boolean,
  // which is a long long rather than bool, DOUBLE uses Double, STRING uses String, MBSTRING uses
  // MBString, BINARY uses Binary, ARRAY uses Array and POINTER uses Pointer. NIL uses none of
  // them.
  FMVT_UNKNOWN = 0,
  FMVT_INTEGER = 1,
  FMVT_STRING = 2,
  FMVT_DOUBLE = 3,
  FMVT_BOOLEAN = 4,
  FMVT_BINARY = 5,
  FMVT_POINTER = 6,
  FMVT_NIL = 7,
  FMVT_ARRAY = 8,
  FMVT_PANEL = 9,
  FMVT_ERROR = 10,
  FMVT_MBSTRING = 11,
  FMVT_NEWTABLE = 12,
  FMVT_SETTABLE = 13,
  FMVT_DIALOG = 14,
  FMVT_TABLE = 15,
  FMVT_GETTABLE = 16,
  FMVT_STACKPOP = 17,
  FMVT_STACKGETTOP = 18,
  FMVT_STACKSETTOP = 19,
  FMVT_STACKPUSHVALUE = 20,
  FMVT_NEXT = 21,
};

enum FARCLIPBOARD_TYPE {
  // These are the clipboard formats taken by CopyToClipboard and PasteFromClipboard.
  FCT_ANY = 0,
  FCT_STREAM = 1,
  FCT_COLUMN = 2,
};

// Enumerations of functions the plugin never calls; only their size matters here.
enum VIEWER_CONTROL_COMMANDS : int {};
// A fixed int underlying type makes each of these a complete type of the host's size even without
// enumerators, and any host value can still be cast into it.
enum FAR_PLUGINS_CONTROL_COMMANDS : int {};
enum FAR_FILE_FILTER_CONTROL_COMMANDS : int {};
enum FAR_REGEXP_CONTROL_COMMANDS : int {};
enum FAR_MACRO_CONTROL_COMMANDS : int {};
enum LINK_TYPE : int {};
enum CONVERTPATHMODES : int {};

// ---------------------------------------------------------------------------------------------
// Handles and code pages passed as pointer-sized integers

inline const HANDLE PANEL_NONE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
// PANEL_NONE, PANEL_ACTIVE and PANEL_STOP are all -1; which meaning applies depends on where the
// handle is passed, so comparing against them cannot tell them apart. They are const rather than
// constexpr because reinterpret_cast is not allowed in a constant expression.
inline const HANDLE PANEL_ACTIVE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
// -2 names the passive panel wherever PanelControl takes a panel handle.
inline const HANDLE PANEL_PASSIVE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
inline const HANDLE PANEL_STOP = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// Code pages are pointer-sized unsigned integers, matching the CodePage parameters of Viewer and
// Editor and EditorInfo::CodePage. CP_UNICODE and CP_REVERSEBOM are aliases of the two UTF-16
// values.
inline constexpr uintptr_t CP_UTF16LE = 1200;
inline constexpr uintptr_t CP_UTF16BE = 1201;
inline constexpr uintptr_t CP_UNICODE = CP_UTF16LE;
inline constexpr uintptr_t CP_REVERSEBOM = CP_UTF16BE;
// Cast to unsigned, -1 and -2 become the two largest uintptr_t values, so they cannot collide with
// any real code page number.
inline constexpr uintptr_t CP_DEFAULT = static_cast<uintptr_t>(-1);
inline constexpr uintptr_t CP_REDETECT = static_cast<uintptr_t>(-2);
// This is signed, matching EditorControl's EditorID parameter.
inline constexpr intptr_t CURRENT_EDITOR = -1;

// ---------------------------------------------------------------------------------------------
// Entry-point structures

struct GlobalInfo {
  // Structures that begin with StructSize carry their own byte size, so each side can tell which
  // members the other knows about. When the plugin fills one in, it sets this to sizeof of the
  // structure.
  size_t StructSize;
  // This is the lowest host version the plugin accepts; an older host does not load it.
  VersionInfo MinFarVersion;
  VersionInfo Version;
  GUID Guid;
  const wchar_t* Title;
  const wchar_t* Description;
  const wchar_t* Author;
  void* Instance;
};

// Guids[Count] and Strings[Count] are parallel arrays.
struct PluginMenuItem {
  // The GUID of whichever entry the user picks comes back in OpenInfo::Guid or
  // ConfigureInfo::Guid, which is how the plugin tells its items apart.
  const GUID* Guids;
  const wchar_t* const* Strings;
  size_t Count;
};

struct PluginInfo {
  size_t StructSize;
  PLUGIN_FLAGS Flags;
  PluginMenuItem DiskMenu;
  PluginMenuItem PluginMenu;
  PluginMenuItem PluginConfig;
  // A command line starting with this prefix and a colon is routed to Open with OPEN_COMMANDLINE;
  // several prefixes are separated by colons.
  const wchar_t* CommandPrefix;
  void* Instance;
};

// Data points to OpenCommandLineInfo for OPEN_COMMANDLINE and OpenMacroInfo for OPEN_FROMMACRO.
struct OpenInfo {
  size_t StructSize;
  OPENFROM OpenFrom;
  const GUID* Guid;
  // This is an integer, not a pointer, so it must be converted back with reinterpret_cast to the
  // structure that OpenFrom names before use.
  intptr_t Data;
  void* Instance;
};

struct OpenCommandLineInfo {
  size_t StructSize;
  // This is the text of the command line that follows the prefix.
  const wchar_t* CommandLine;
};

struct FarMacroValue;
struct FarMacroBinary {
  void* Data;
  size_t Size;
};
struct FarMacroArray {
  FarMacroValue* Values;
  size_t Count;
};

// The union's largest members, Binary and Array, are two words each. On 64-bit the size is
// therefore 4 bytes of Type, 4 of padding and 16 of union, 24 in all, and arrays of values step by
// that amount.
struct FarMacroValue {
  FARMACROVARTYPE Type;
  union {
    long long Integer;
    // This is a full long long; any nonzero value counts as true.
    long long Boolean;
    double Double;
    const wchar_t* String;
    const char* MBString;
    void* Pointer;
    FarMacroBinary Binary;
    FarMacroArray Array;
  };
};

// Values[Count] are the arguments the macro passed to the plugin.
struct OpenMacroInfo {
  size_t StructSize;
  size_t Count;
  FarMacroValue* Values;
};

using FARMACROCALLBACK = void(WINAPI*)(void* CallbackData, FarMacroValue* Values, size_t Count);

// Open can return this to give a macro several values. The host calls Callback(CallbackData,
// Values, Count) once it no longer needs them, so the plugin can release what it allocated.
struct FarMacroCall {
  size_t StructSize;
  size_t Count;
  FarMacroValue* Values;
  FARMACROCALLBACK Callback;
  void* CallbackData;
};

// This is the GUID of the PluginConfig entry the user chose.
struct ConfigureInfo {
  size_t StructSize;
  const GUID* Guid;
  void* Instance;
};

struct ExitInfo {
  size_t StructSize;
  void* Instance;
};

// Event holds a SYNCHRO_EVENTS value, and Param is the value that was passed to ACTL_SYNCHRO.
struct ProcessSynchroEventInfo {
  size_t StructSize;
  intptr_t Event;
  void* Param;
  void* Instance;
};

// Content columns: a panel column type "<Name>" is served by a plugin that exports both
// GetContentFieldsW and GetContentDataW (far/plugins.cpp, GetContentFields, GetContentData).
struct GetContentFieldsInfo {
  // Names[Count] are the column names the host wants served. The plugin answers nonzero if it can
  // serve them.
  size_t StructSize;
  size_t Count;
  const wchar_t* const* Names;
  void* Instance;
};

// Values has Count slots, all null when the host calls; the plugin sets the ones it serves and
// owns what it sets until FreeContentDataW, which the host calls only after a nonzero answer.
struct GetContentDataInfo {
  // FilePath is the file the row shows, and Names[i] is answered through Values[i].
  size_t StructSize;
  const wchar_t* FilePath;
  size_t Count;
  const wchar_t* const* Names;
  // This is a pointer to the host's array of slots, so the plugin writes pointers to its own
  // strings into them without the host allocating anything.
  const wchar_t** Values;
  void* Instance;
};

// ---------------------------------------------------------------------------------------------
// Panel structures

struct FarPanelItemFreeInfo;
using FARPANELITEMFREECALLBACK = void(WINAPI*)(void* UserData, const FarPanelItemFreeInfo* Info);

// If FreeData is set, the host calls it with Data when it discards the item, which lets Data own
// memory.
struct UserDataItem {
  void* Data;
  FARPANELITEMFREECALLBACK FreeData;
};

// The field order and sizes form the host's binary layout, so no member may be added, dropped or
// resized.
struct PluginPanelItem {
  FILETIME CreationTime;
  FILETIME LastAccessTime;
  FILETIME LastWriteTime;
  FILETIME ChangeTime;
  unsigned long long FileSize;
  unsigned long long AllocationSize;
  const wchar_t* FileName;
  const wchar_t* AlternateFileName;
  const wchar_t* Description;
  const wchar_t* Owner;
  // This points to CustomColumnNumber strings, one for each custom column.
  const wchar_t* const* CustomColumnData;
  size_t CustomColumnNumber;
  PLUGINPANELITEMFLAGS Flags;
  UserDataItem UserData;
  // This holds Windows FILE_ATTRIBUTE_ bits in a pointer-sized integer.
  uintptr_t FileAttributes;
  uintptr_t NumberOfLinks;
  uintptr_t CRC32;
  // The two reserved words keep the structure at the host's size.
  intptr_t Reserved[2];
};

// The host fills this for FCTL_GETPANELINFO once the caller has set StructSize. CurrentItem and
// TopPanelItem are indexes below ItemsNumber.
struct PanelInfo {
  size_t StructSize;
  HANDLE PluginHandle;
  GUID OwnerGuid;
  PANELINFOFLAGS Flags;
  size_t ItemsNumber;
  size_t SelectedItemsNumber;
  RECT PanelRect;
  size_t CurrentItem;
  size_t TopPanelItem;
  intptr_t ViewMode;
  PANELINFOTYPE PanelType;
  OPENPANELINFO_SORTMODES SortMode;
};

// Size is the byte size of the buffer Item points to (the item and its strings).
struct FarGetPluginPanelItem {
  // The caller sets StructSize, Size and Item. The item's string pointers point into the same
  // buffer, so they are valid only while that buffer lives.
  size_t StructSize;
  size_t Size;
  PluginPanelItem* Item;
};

// This is the directory read by FCTL_GETPANELDIRECTORY and set by FCTL_SETPANELDIRECTORY. PluginId
// and File matter only for plugin panels.
struct FarPanelDirectory {
  size_t StructSize;
  const wchar_t* Name;
  const wchar_t* Param;
  GUID PluginId;
  const wchar_t* File;
};

using FRSUSERFUNC = int(WINAPI*)(const PluginPanelItem* FData, const wchar_t* FullName,
                                 void* Param);

// ---------------------------------------------------------------------------------------------
// Colours, dialogs, lists, menus

struct FarColor {
  // Each colour sits alone in an anonymous union, which keeps the host's member names and layout.
  // Flags says how the host reads the colour values.
  FARCOLORFLAGS Flags;
  union {
    COLORREF ForegroundColor;
  };
  union {
    COLORREF BackgroundColor;
  };
  union {
    COLORREF UnderlineColor;
  };
  DWORD Reserved;
};

// These are the screen cells that a DI_USERCONTROL item draws from VBuf; the two reserved members
// keep the cell at the host's size.
struct FAR_CHAR_INFO {
  wchar_t Char;
  wchar_t Reserved0;
  int Reserved1;
  FarColor Attributes;
};

// Flags takes LIF_ values, and UserData is a pointer-sized value the host keeps for the plugin.
struct FarListItem {
  LISTITEMFLAGS Flags;
  const wchar_t* Text;
  intptr_t UserData;
  intptr_t Reserved;
};

// Items[ItemsNumber]; FarDialogItem::ListItems points here for list boxes and combo boxes.
struct FarList {
  size_t StructSize;
  size_t ItemsNumber;
  FarListItem* Items;
};

// X1, Y1, X2 and Y2 are coordinates relative to the dialog. Which member of the union is in use
// depends on Type: Selected for check boxes and radio buttons, ListItems for lists and combo
// boxes, VBuf for user controls.
struct FarDialogItem {
  FARDIALOGITEMTYPES Type;
  intptr_t X1;
  intptr_t Y1;
  intptr_t X2;
  intptr_t Y2;
  union {
    intptr_t Selected;
    FarList* ListItems;
    FAR_CHAR_INFO* VBuf;
    intptr_t Reserved0;
  };
  // History names the history list used with DIF_HISTORY, and Mask is the input mask used with
  // DIF_MASKEDIT.
  const wchar_t* History;
  const wchar_t* Mask;
  FARDIALOGITEMFLAGS Flags;
  const wchar_t* Data;
  // This is the longest text the edit field accepts; 0 leaves it unlimited.
  size_t MaxLength;
  intptr_t UserData;
  intptr_t Reserved[2];
};

// PtrLength counts the characters at PtrData.
struct FarDialogItemData {
  size_t StructSize;
  size_t PtrLength;
  wchar_t* PtrData;
};

// This works like FarGetPluginPanelItem for DM_GETDLGITEM: a null Item asks for the byte size, and
// Size then tells the host how large the buffer is.
struct FarGetDialogItem {
  size_t StructSize;
  size_t Size;
  FarDialogItem* Item;
};

// SelectPos and TopPos are zero-based item indexes.
struct FarListPos {
  size_t StructSize;
  intptr_t SelectPos;
  intptr_t TopPos;
};

// Index is the zero-based position of the item that Item replaces.
struct FarListUpdate {
  size_t StructSize;
  intptr_t Index;
  FarListItem Item;
};

struct FarListInsert {
  size_t StructSize;
  intptr_t Index;
  FarListItem Item;
};

struct FarListGetItem {
  size_t StructSize;
  intptr_t ItemIndex;
  FarListItem Item;
};

// Count items are removed, starting at the zero-based StartIndex.
struct FarListDelete {
  size_t StructSize;
  intptr_t StartIndex;
  intptr_t Count;
};

using FARLISTFINDFLAGS = unsigned long long;
// The search starts at StartIndex and compares Pattern according to Flags.
struct FarListFind {
  size_t StructSize;
  intptr_t StartIndex;
  const wchar_t* Pattern;
  FARLISTFINDFLAGS Flags;
};

using FARLISTINFOFLAGS = unsigned long long;
struct FarListInfo {
  size_t StructSize;
  FARLISTINFOFLAGS Flags;
  size_t ItemsNumber;
  intptr_t SelectPos;
  intptr_t TopPos;
  intptr_t MaxHeight;
  intptr_t MaxLength;
};

// TitleSize and BottomSize are the sizes of the caller's buffers when the titles are read back
// with DM_LISTGETTITLES.
struct FarListTitles {
  size_t StructSize;
  size_t TitleSize;
  const wchar_t* Title;
  size_t BottomSize;
  const wchar_t* Bottom;
};

// When the plugin handles the message in a ProcessDialogEvent call, Result is the value the host
// uses for it.
struct FarDialogEvent {
  size_t StructSize;
  HANDLE hDlg;
  intptr_t Msg;
  intptr_t Param1;
  void* Param2;
  intptr_t Result;
};

struct ProcessDialogEventInfo {
  size_t StructSize;
  intptr_t Event;
  FarDialogEvent* Param;
  void* Instance;
};

// On 64-bit, two bytes of padding follow the WORD, so the structure is 8 bytes; reordering the
// members would change that size.
struct FarKey {
  WORD VirtualKeyCode;
  DWORD ControlKeyState;
};

// AccelKey is a key that picks this item directly from the menu.
struct FarMenuItem {
  MENUITEMFLAGS Flags;
  const wchar_t* Text;
  FarKey AccelKey;
  intptr_t UserData;
  intptr_t Reserved[2];
};

// The dialog procedure; unhandled messages go on to PluginStartupInfo::DefDlgProc.
using FARWINDOWPROC = intptr_t(WINAPI*)(HANDLE hDlg, intptr_t Msg, intptr_t Param1, void* Param2);

// ---------------------------------------------------------------------------------------------
// Settings

struct FarSettingsCreate {
  // Guid chooses whose settings are opened, and the host returns the handle in Handle.
  size_t StructSize;
  GUID Guid;
  HANDLE Handle;
};

struct FarSettingsData {
  size_t Size;
  const void* Data;
};

// Root is 0 or a key from an earlier SCTL_OPENSUBKEY or SCTL_CREATESUBKEY. Type decides which
// union member is valid.
struct FarSettingsItem {
  size_t StructSize;
  size_t Root;
  const wchar_t* Name;
  FARSETTINGSTYPES Type;
  union {
    unsigned long long Number;
    const wchar_t* String;
    FarSettingsData Data;
  };
};

// Value names the subkey that the SUBKEY commands and SCTL_DELETE act on under Root.
struct FarSettingsValue {
  size_t StructSize;
  size_t Root;
  const wchar_t* Value;
};

struct FarSettingsName {
  const wchar_t* Name;
  FARSETTINGSTYPES Type;
};

// This is declared only so that FarSettingsEnum can point to it; its members are never read here.
struct FarSettingsHistory;

// The host fills Count and one of the two pointers. Items is used for ordinary keys and Histories
// for the history roots, so which to read follows from the Root that was enumerated.
struct FarSettingsEnum {
  size_t StructSize;
  size_t Root;
  size_t Count;
  union {
    const FarSettingsName* Items;
    const FarSettingsHistory* Histories;
  };
};

// ---------------------------------------------------------------------------------------------
// Editor and windows

struct EditorInfo {
  // The host fills this for ECTL_GETINFO. CurLine and CurPos are zero-based; CurTabPos is the
  // screen column after tabs are expanded.
  size_t StructSize;
  intptr_t EditorID;
  intptr_t WindowSizeX;
  intptr_t WindowSizeY;
  intptr_t TotalLines;
  intptr_t CurLine;
  intptr_t CurPos;
  intptr_t CurTabPos;
  intptr_t TopScreenLine;
  intptr_t LeftPos;
  intptr_t Overtype;
  intptr_t BlockType;
  intptr_t BlockStartLine;
  uintptr_t Options;
  intptr_t TabSize;
  size_t BookmarkCount;
  size_t SessionBookmarkCount;
  uintptr_t CurState;
  uintptr_t CodePage;
  RECT WindowArea;
  RECT ClientArea;
};

// This is filled by ACTL_GETWINDOWTYPE. Type may be WTYPE_UNKNOWN.
struct WindowType {
  size_t StructSize;
  WINDOWINFO_TYPE Type;
};

// ---------------------------------------------------------------------------------------------
// Function tables

using FARAPIMENU = intptr_t(WINAPI*)(const GUID* PluginId, const GUID* Id, intptr_t X, intptr_t Y,
                                     intptr_t MaxHeight, FARMENUFLAGS Flags, const wchar_t* Title,
                                     const wchar_t* Bottom, const wchar_t* HelpTopic,
                                     const FarKey* BreakKeys, intptr_t* BreakCode,
                                     const FarMenuItem* Item, size_t ItemsNumber);
using FARAPIMESSAGE = intptr_t(WINAPI*)(const GUID* PluginId, const GUID* Id, FARMESSAGEFLAGS Flags,
                                        const wchar_t* HelpTopic, const wchar_t* const* Items,
                                        size_t ItemsNumber, intptr_t ButtonsNumber);
using FARAPIGETMSG = const wchar_t*(WINAPI*)(const GUID* PluginId, intptr_t MsgId);
using FARAPIPANELCONTROL = intptr_t(WINAPI*)(HANDLE hPanel, FILE_CONTROL_COMMANDS Command,
                                             intptr_t Param1, void* Param2);
using FARAPISAVESCREEN = HANDLE(WINAPI*)(intptr_t X1, intptr_t Y1, intptr_t X2, intptr_t Y2);
using FARAPIRESTORESCREEN = void(WINAPI*)(HANDLE hScreen);
using FARAPIFREESCREEN = void(WINAPI*)(HANDLE hScreen);
using FARAPIGETDIRLIST = intptr_t(WINAPI*)(const wchar_t* Dir, PluginPanelItem** pPanelItem,
                                           size_t* pItemsNumber);
using FARAPIGETPLUGINDIRLIST = intptr_t(WINAPI*)(const GUID* PluginId, HANDLE hPanel,
                                                 const wchar_t* Dir, PluginPanelItem** pPanelItem,
                                                 size_t* pItemsNumber);
using FARAPIFREEDIRLIST = void(WINAPI*)(PluginPanelItem* PanelItem, size_t nItemsNumber);
using FARAPIFREEPLUGINDIRLIST = void(WINAPI*)(HANDLE hPanel, PluginPanelItem* PanelItem,
                                              size_t nItemsNumber);
using FARAPIVIEWER = intptr_t(WINAPI*)(const wchar_t* FileName, const wchar_t* Title, intptr_t X1,
                                       intptr_t Y1, intptr_t X2, intptr_t Y2, VIEWER_FLAGS Flags,
                                       uintptr_t CodePage);
using FARAPIEDITOR = intptr_t(WINAPI*)(const wchar_t* FileName, const wchar_t* Title, intptr_t X1,
                                       intptr_t Y1, intptr_t X2, intptr_t Y2, EDITOR_FLAGS Flags,
                                       intptr_t StartLine, intptr_t StartChar, uintptr_t CodePage);
using FARAPITEXT = void(WINAPI*)(intptr_t X, intptr_t Y, const FarColor* Color, const wchar_t* Str);
using FARAPIEDITORCONTROL = intptr_t(WINAPI*)(intptr_t EditorID, EDITOR_CONTROL_COMMANDS Command,
                                              intptr_t Param1, void* Param2);
using FARAPISHOWHELP = BOOL(WINAPI*)(const wchar_t* ModuleName, const wchar_t* Topic,
                                     FARHELPFLAGS Flags);
using FARAPIADVCONTROL = intptr_t(WINAPI*)(const GUID* PluginId, ADVANCED_CONTROL_COMMANDS Command,
                                           intptr_t Param1, void* Param2);
using FARAPIINPUTBOX = intptr_t(WINAPI*)(const GUID* PluginId, const GUID* Id, const wchar_t* Title,
                                         const wchar_t* SubTitle, const wchar_t* HistoryName,
                                         const wchar_t* SrcText, wchar_t* DestText, size_t DestSize,
                                         const wchar_t* HelpTopic, INPUTBOXFLAGS Flags);
using FARAPICOLORDIALOG = BOOL(WINAPI*)(const GUID* PluginId, COLORDIALOGFLAGS Flags,
                                        FarColor* Color);
using FARAPIDIALOGINIT = HANDLE(WINAPI*)(const GUID* PluginId, const GUID* Id, intptr_t X1,
                                         intptr_t Y1, intptr_t X2, intptr_t Y2,
                                         const wchar_t* HelpTopic, const FarDialogItem* Item,
                                         size_t ItemsNumber, intptr_t Reserved,
                                         FARDIALOGFLAGS Flags, FARWINDOWPROC DlgProc, void* Param);
using FARAPIDIALOGRUN = intptr_t(WINAPI*)(HANDLE hDlg);
using FARAPIDIALOGFREE = void(WINAPI*)(HANDLE hDlg);
using FARAPISENDDLGMESSAGE = intptr_t(WINAPI*)(HANDLE hDlg, intptr_t Msg, intptr_t Param1,
                                               void* Param2);
using FARAPIDEFDLGPROC = intptr_t(WINAPI*)(HANDLE hDlg, intptr_t Msg, intptr_t Param1,
                                           void* Param2);
using FARAPIVIEWERCONTROL = intptr_t(WINAPI*)(intptr_t ViewerID, VIEWER_CONTROL_COMMANDS Command,
                                              intptr_t Param1, void* Param2);
using FARAPIPLUGINSCONTROL = intptr_t(WINAPI*)(HANDLE hHandle, FAR_PLUGINS_CONTROL_COMMANDS Command,
                                               intptr_t Param1, void* Param2);
using FARAPIFILEFILTERCONTROL = intptr_t(WINAPI*)(HANDLE hHandle,
                                                  FAR_FILE_FILTER_CONTROL_COMMANDS Command,
                                                  intptr_t Param1, void* Param2);
using FARAPIREGEXPCONTROL = intptr_t(WINAPI*)(HANDLE hHandle, FAR_REGEXP_CONTROL_COMMANDS Command,
                                              intptr_t Param1, void* Param2);
using FARAPIMACROCONTROL = intptr_t(WINAPI*)(const GUID* PluginId,
                                             FAR_MACRO_CONTROL_COMMANDS Command, intptr_t Param1,
                                             void* Param2);
using FARAPISETTINGSCONTROL = intptr_t(WINAPI*)(HANDLE hHandle,
                                                FAR_SETTINGS_CONTROL_COMMANDS Command,
                                                intptr_t Param1, void* Param2);

using FARSTDSORTCOMPARE = int(WINAPI*)(const void*, const void*, void* userparam);
// This is declared only so that DetectCodePage has a parameter type.
struct DetectCodePageInfo;

// The standard functions. Only MkTemp is called by the plugin; the other members are typed
// by their host signatures so that the table's shape matches the host's.
struct FarStandardFunctions {
  // Every slot must keep the host's position, since a slot is reached by its offset in the table,
  // not by its name.
  size_t StructSize;
  int(WINAPI* atoi)(const wchar_t* s);
  long long(WINAPI* atoi64)(const wchar_t* s);
  wchar_t*(WINAPI* itoa)(int value, wchar_t* Str, int radix);
  wchar_t*(WINAPI* itoa64)(long long value, wchar_t* Str, int radix);
  // WINAPIV marks variadic functions, where the caller must clean the stack; on 64-bit builds it
  // and WINAPI are the same convention.
  int(WINAPIV* sprintf)(wchar_t* Buffer, const wchar_t* Format, ...);
  int(WINAPIV* sscanf)(const wchar_t* Buffer, const wchar_t* Format, ...);
  void(WINAPI* qsort)(void* base, size_t nelem, size_t width, FARSTDSORTCOMPARE fcmp,
                      void* userparam);
  void*(WINAPI* bsearch)(const void* key, const void* base, size_t nelem, size_t width,
                         FARSTDSORTCOMPARE fcmp, void* userparam);
  int(WINAPIV* snprintf)(wchar_t* Buffer, size_t Sizebuf, const wchar_t* Format, ...);
  int(WINAPI* LIsLower)(wchar_t Ch);
  int(WINAPI* LIsUpper)(wchar_t Ch);
  int(WINAPI* LIsAlpha)(wchar_t Ch);
  int(WINAPI* LIsAlphanum)(wchar_t Ch);
  wchar_t(WINAPI* LUpper)(wchar_t LowerChar);
  wchar_t(WINAPI* LLower)(wchar_t UpperChar);
  void(WINAPI* LUpperBuf)(wchar_t* Buf, intptr_t Length);
  void(WINAPI* LLowerBuf)(wchar_t* Buf, intptr_t Length);
  void(WINAPI* LStrupr)(wchar_t* s1);
  void(WINAPI* LStrlwr)(wchar_t* s1);
  int(WINAPI* LStricmp)(const wchar_t* s1, const wchar_t* s2);
  int(WINAPI* LStrnicmp)(const wchar_t* s1, const wchar_t* s2, intptr_t n);
  void(WINAPI* Unquote)(wchar_t* Str);
  wchar_t*(WINAPI* LTrim)(wchar_t* Str);
  wchar_t*(WINAPI* RTrim)(wchar_t* Str);
  wchar_t*(WINAPI* Trim)(wchar_t* Str);
  wchar_t*(WINAPI* TruncStr)(wchar_t* Str, intptr_t MaxLength);
  wchar_t*(WINAPI* TruncPathStr)(wchar_t* Str, intptr_t MaxLength);
  wchar_t*(WINAPI* QuoteSpaceOnly)(wchar_t* Str);
  const wchar_t*(WINAPI* PointToName)(const wchar_t* Path);
  size_t(WINAPI* GetPathRoot)(const wchar_t* Path, wchar_t* Root, size_t DestSize);
  BOOL(WINAPI* AddEndSlash)(wchar_t* Path);
  BOOL(WINAPI* CopyToClipboard)(FARCLIPBOARD_TYPE Type, const wchar_t* Data);
  size_t(WINAPI* PasteFromClipboard)(FARCLIPBOARD_TYPE Type, wchar_t* Data, size_t Size);
  size_t(WINAPI* FarInputRecordToName)(const INPUT_RECORD* Key, wchar_t* KeyText, size_t Size);
  BOOL(WINAPI* FarNameToInputRecord)(const wchar_t* Name, INPUT_RECORD* Key);
  wchar_t*(WINAPI* XLat)(wchar_t* Line, intptr_t StartPos, intptr_t EndPos, XLAT_FLAGS Flags);
  size_t(WINAPI* GetFileOwner)(const wchar_t* Computer, const wchar_t* Name, wchar_t* Owner,
                               size_t Size);
  size_t(WINAPI* GetNumberOfLinks)(const wchar_t* Name);
  void(WINAPI* FarRecursiveSearch)(const wchar_t* InitDir, const wchar_t* Mask, FRSUSERFUNC Func,
                                   FRSMODE Flags, void* Param);
  // Builds a unique temporary name (the file is not created); returns the size it needs,
  // in characters including the terminating NUL.
  size_t(WINAPI* MkTemp)(wchar_t* Dest, size_t DestSize, const wchar_t* Prefix);
  size_t(WINAPI* ProcessName)(const wchar_t* param1, wchar_t* param2, size_t size,
                              PROCESSNAME_FLAGS flags);
  BOOL(WINAPI* MkLink)(const wchar_t* Src, const wchar_t* Dest, LINK_TYPE Type, MKLINK_FLAGS Flags);
  size_t(WINAPI* ConvertPath)(CONVERTPATHMODES Mode, const wchar_t* Src, wchar_t* Dest,
                              size_t DestSize);
  size_t(WINAPI* GetReparsePointInfo)(const wchar_t* Src, wchar_t* Dest, size_t DestSize);
  size_t(WINAPI* GetCurrentDirectory)(size_t Size, wchar_t* Buffer);
  size_t(WINAPI* FormatFileSize)(unsigned long long Size, intptr_t Width,
                                 FARFORMATFILESIZEFLAGS Flags, wchar_t* Dest, size_t DestSize);
  unsigned long long(WINAPI* FarClock)();
  int(WINAPI* CompareStrings)(const wchar_t* Str1, size_t Size1, const wchar_t* Str2, size_t Size2);
  // This is the last slot; StructSize tells whether a host's table reaches it.
  uintptr_t(WINAPI* DetectCodePage)(DetectCodePageInfo* Info);
};
using FARSTANDARDFUNCTIONS = FarStandardFunctions;

// The host builds this table on its stack: a plugin copies it, and FSF with it.
struct PluginStartupInfo {
  // The table only grows at its end, so StructSize tells which trailing members, such as
  // FreeScreen, a given host provides.
  size_t StructSize;
  const wchar_t* ModuleName;
  FARAPIMENU Menu;
  FARAPIMESSAGE Message;
  FARAPIGETMSG GetMsg;
  FARAPIPANELCONTROL PanelControl;
  FARAPISAVESCREEN SaveScreen;
  FARAPIRESTORESCREEN RestoreScreen;
  FARAPIGETDIRLIST GetDirList;
  FARAPIGETPLUGINDIRLIST GetPluginDirList;
  FARAPIFREEDIRLIST FreeDirList;
  FARAPIFREEPLUGINDIRLIST FreePluginDirList;
  FARAPIVIEWER Viewer;
  FARAPIEDITOR Editor;
  FARAPITEXT Text;
  FARAPIEDITORCONTROL EditorControl;
  // After the structure is copied, this pointer still points at the host's table. It must be aimed
  // at the plugin's own copy of *FSF, or it refers to memory the host has already reused.
  FarStandardFunctions* FSF;
  FARAPISHOWHELP ShowHelp;
  // TFarSynchro::Post calls this with ACTL_SYNCHRO from whatever thread it runs on, and checks
  // that the pointer is set before calling.
  FARAPIADVCONTROL AdvControl;
  FARAPIINPUTBOX InputBox;
  FARAPICOLORDIALOG ColorDialog;
  FARAPIDIALOGINIT DialogInit;
  FARAPIDIALOGRUN DialogRun;
  FARAPIDIALOGFREE DialogFree;
  FARAPISENDDLGMESSAGE SendDlgMessage;
  FARAPIDEFDLGPROC DefDlgProc;
  FARAPIVIEWERCONTROL ViewerControl;
  FARAPIPLUGINSCONTROL PluginsControl;
  FARAPIFILEFILTERCONTROL FileFilterControl;
  FARAPIREGEXPCONTROL RegExpControl;
  FARAPIMACROCONTROL MacroControl;
  FARAPISETTINGSCONTROL SettingsControl;
  const void* Private;
  void* Instance;
  // Only hosts of build 5553 and later have this member: check StructSize first.
  FARAPIFREESCREEN FreeScreen;
};

// ---------------------------------------------------------------------------------------------
// The entry points the library exports.

using FARGETGLOBALINFOW = void(WINAPI*)(GlobalInfo* Info);
using FARSETSTARTUPINFOW = void(WINAPI*)(const PluginStartupInfo* Info);
using FARGETPLUGININFOW = void(WINAPI*)(PluginInfo* Info);
using FAROPENW = HANDLE(WINAPI*)(const OpenInfo* Info);
using FARCONFIGUREW = intptr_t(WINAPI*)(const ConfigureInfo* Info);
using FAREXITFARW = void(WINAPI*)(const ExitInfo* Info);
using FARPROCESSSYNCHROEVENTW = intptr_t(WINAPI*)(const ProcessSynchroEventInfo* Info);
// The content columns' three, all optional for the host.
using FARGETCONTENTFIELDSW = intptr_t(WINAPI*)(const GetContentFieldsInfo* Info);
using FARGETCONTENTDATAW = intptr_t(WINAPI*)(GetContentDataInfo* Info);
using FARFREECONTENTDATAW = void(WINAPI*)(const GetContentDataInfo* Info);

#ifdef _WIN64
#include "framework/far3/Far3Layout.h"
#endif
