// Command ids of the menu bar. Every menu item sends one of these plain integers; the main loop
// hands the pending one to dispatch_command. What each id shows and does is in ui/command_table.
#pragma once

namespace cmd {
inline constexpr int kPause = 1001;
inline constexpr int kReset = 1002;
inline constexpr int kQuit = 1003;
inline constexpr int kScreenshot = 1004;
inline constexpr int kScale1 = 1101;  // 1101-1104: window scale 1-4
inline constexpr int kScale2 = 1102;
inline constexpr int kScale3 = 1103;
inline constexpr int kScale4 = 1104;
inline constexpr int kFullscreen = 1105;
inline constexpr int kRendererSoftware = 1106;
inline constexpr int kRendererOpenGL = 1107;
inline constexpr int kFilterNearest = 1110;
inline constexpr int kFilterBilinear = 1111;
inline constexpr int kScanlineOff = 1120;
inline constexpr int kScanline25 = 1121;
inline constexpr int kScanline50 = 1122;
inline constexpr int kRomNew = 1201;
inline constexpr int kRomOld = 1202;
inline constexpr int kRomReload = 1203;
inline constexpr int kKeyConfig = 1301;
inline constexpr int kInputDefaults = 1302;
inline constexpr int kPadRescan = 1303;
inline constexpr int kSound = 1401;
inline constexpr int kCheatsEnabled = 1501;
inline constexpr int kCheatFlagFirst = 1502;  // 1502-1510: the nine on/off cheats
inline constexpr int kInfiniteTime = 1502;
inline constexpr int kInfiniteEnergy = 1503;
inline constexpr int kInfinitePills = 1504;
inline constexpr int kInfiniteMoney = 1505;
inline constexpr int kInfiniteGauntlet = 1506;
inline constexpr int kInfiniteHelmet = 1507;
inline constexpr int kInfiniteBoots = 1508;
inline constexpr int kInfiniteSubPower = 1509;
inline constexpr int kAlwaysKey = 1510;
inline constexpr int kCheatFlagLast = 1510;
inline constexpr int kSubPowerFirst = 1520;  // 1520-1523: one-shot sub-power pokes
inline constexpr int kSubPowerLast = 1523;
inline constexpr int kGetKeyNow = 1524;
inline constexpr int kSwordOff = 1530;  // 1530-1535
inline constexpr int kBellCrystalOff = 1540;  // 1540-1542
inline constexpr int kShieldOff = 1550;  // 1550-1555
inline constexpr int kArmorOff = 1560;  // 1560-1566
inline constexpr int kBootsOff = 1570;  // 1570-1575
inline constexpr int kStateSaveFirst = 1601;    // 1601-1610: save into slot 0-9
inline constexpr int kStateLoadFirst = 1611;    // 1611-1620: load slot 0-9
inline constexpr int kStateSelectFirst = 1621;  // 1621-1630: make slot 0-9 the current one
inline constexpr int kFastForward = 1631;       // fast-forward on or off (Tab fast-forwards while held)
inline constexpr int kFrameAdvance = 1632;      // one frame while paused
inline constexpr int kRewindEnabled = 1633;
inline constexpr int kRunAheadFirst = 1640;  // 1640-1642: run-ahead 0-2 frames
inline constexpr int kCoinAFirst = 1700;  // 1700-1714: coinage of coin slot A
inline constexpr int kCoinBFirst = 1720;  // 1720-1734: coinage of coin slot B
inline constexpr int kCabinetUpright = 1740;
inline constexpr int kCabinetCocktail = 1741;
inline constexpr int kDemoSoundOff = 1750;
inline constexpr int kDemoSoundOn = 1751;
inline constexpr int kLives3 = 1760;
inline constexpr int kLives4 = 1761;
inline constexpr int kLives5 = 1762;
inline constexpr int kFreePlay = 1763;
inline constexpr int kBonusLow = 1770;
inline constexpr int kBonusHigh = 1771;
inline constexpr int kDifficultyEasy = 1780;
inline constexpr int kDifficultyHard = 1781;
inline constexpr int kTestModeOff = 1790;
inline constexpr int kTestModeOn = 1791;
inline constexpr int kDipDefaults = 1800;
inline constexpr int kAbout = 1901;
inline constexpr int kKeysHelp = 1902;  // every key of the program in a window

inline constexpr int kFirstId = 1001;  // lowest and highest command id of the menu bar
inline constexpr int kLastId = 1902;
}  // namespace cmd
