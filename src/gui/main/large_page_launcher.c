/* The `kerno` command on Linux with glibc: replaces itself with the program (KERNO_PROGRAM_FILE beside it) with the
 * heap on large pages, which the C library reads only at start. The program could restart itself so, but its loader
 * would then map and relocate its many libraries twice; this launcher needs none of them. */

#define _GNU_SOURCE
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* As heap_setting_to_add in platform/memory_posix.cpp. */
#define TUNABLE "glibc.malloc.hugetlb"
#define SETTING TUNABLE "=1"

/* The user's own setting wins. What is appended is noted, so that the program leaves it out of the environment of the
 * programs it starts. */
static void ask_for_large_pages(void) {
  const char* current = getenv("GLIBC_TUNABLES");
  if (current != NULL && strstr(current, TUNABLE) != NULL) return;
  const char* added = current != NULL && *current != '\0' ? ":" SETTING : SETTING;
  const size_t size = (current ? strlen(current) : 0) + strlen(added) + 1;
  char* value = malloc(size);
  if (value == NULL) return;
  snprintf(value, size, "%s%s", current ? current : "", added);
  if (setenv("GLIBC_TUNABLES", value, 1) == 0) setenv("KERNO_ADDED_TUNABLES", added, 1);
  free(value);
}

int main(int argc, char** argv) {
  (void)argc;
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) {
    fprintf(stderr, "Kerno: cannot find where it is installed: %s\n", strerror(errno));
    return 127;
  }
  path[length] = '\0';
  char* slash = strrchr(path, '/');
  const size_t folder = slash ? (size_t)(slash - path) + 1 : 0;
  if (folder + sizeof KERNO_PROGRAM_FILE > sizeof path) {
    fputs("Kerno: its folder's path is too long\n", stderr);
    return 127;
  }
  memcpy(path + folder, KERNO_PROGRAM_FILE, sizeof KERNO_PROGRAM_FILE);

  ask_for_large_pages();
  execv(path, argv);
  fprintf(stderr, "Kerno: %s could not be started: %s\n", path, strerror(errno));
  return 127;
}
