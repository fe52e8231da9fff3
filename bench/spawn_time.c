/* Times whole runs of a short program with a file on its standard input and its output thrown away,
 * without a shell in between, whose start-up would drown a run of a millisecond.
 *
 * usage: spawn_time RUNS INPUT PROGRAM [ARGS...]
 * Prints the median wall time of RUNS runs in seconds, after a few runs to warm up. */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

/* One run; its wall time, or a negative value when it could not run or failed. */
static double run(const char* input, char** argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const double start = now();
  pid_t pid;
  int status = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, NULL, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed || waitpid(pid, &status, 0) < 0) return -1;
  const double elapsed = now() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fputs("usage: spawn_time RUNS INPUT PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  const int runs = atoi(argv[1]);
  if (runs < 1) return 2;
  double* times = malloc(sizeof(double) * (size_t)runs);
  if (times == NULL) return 1;
  for (int i = 0; i < 20; ++i) run(argv[2], argv + 3);
  for (int i = 0; i < runs; ++i) {
    times[i] = run(argv[2], argv + 3);
    if (times[i] < 0) {
      fprintf(stderr, "spawn_time: %s failed\n", argv[3]);
      return 1;
    }
  }
  qsort(times, (size_t)runs, sizeof(double), by_value);
  printf("%.9f\n", runs % 2 ? times[runs / 2] : (times[runs / 2 - 1] + times[runs / 2]) / 2);
  free(times);
  return 0;
}
