/* Starts the command line of a value under the current user's Run key the
 * way Windows does at logon: the data as it stands, as the whole command
 * line, in the system folder. Prints "pid N" (the started process's id, for
 * ending it should the test fail), waits for it to end and exits with its
 * exit status.
 *
 *   run_value.exe            starts the value "Corvane"
 *   run_value.exe --show     prints its data as UTF-8 instead (a console
 *                            would take the code page's characters only) */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv) {
  static wchar_t command[32768];
  DWORD size = sizeof command;
  LSTATUS rc = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"Corvane",
                            RRF_RT_REG_SZ, NULL, command, &size);
  if (rc != ERROR_SUCCESS) {
    fprintf(stderr, "run_value: no value (%ld)\n", (long)rc);
    return 120;
  }
  if (argc > 1 && wcscmp(argv[1], L"--show") == 0) {
    static char utf8[4 * 32768];
    int length = WideCharToMultiByte(CP_UTF8, 0, command, -1, utf8, sizeof utf8, NULL, NULL);
    if (length <= 0) return 123;
    fwrite(utf8, 1, (size_t)length - 1, stdout);
    fputc('\n', stdout);
    return 0;
  }
  wchar_t system_folder[MAX_PATH + 1];
  if (!GetSystemDirectoryW(system_folder, MAX_PATH + 1)) return 121;
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION process;
  if (!CreateProcessW(NULL, command, NULL, NULL, FALSE, 0, NULL, system_folder, &startup, &process)) {
    fprintf(stderr, "run_value: cannot start (%lu)\n", GetLastError());
    return 122;
  }
  printf("pid %lu\n", process.dwProcessId);
  fflush(stdout);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  return (int)status;
}
