// Test builds only: a file drop made by the program itself, since a test cannot drag a file from
// outside onto a Wine window (test_drop_win32.cpp).
#pragma once

#include <windows.h>

// The message another process sends the host window to have file N of VTRN_TEST_DROP dropped.
inline constexpr UINT kTestDropMessage = WM_APP + 0x44;

// Sends the host window a WM_DROPFILES for file n of VTRN_TEST_DROP (paths separated by "|"),
// built as Explorer builds it; false when there is no such file name.
bool send_test_drop(HWND host, int n);
