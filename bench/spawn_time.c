// SPDX-License-Identifier: MIT
/* Times two programs side by side: runs A and B alternately (A B A B ...), each a whole process
 * started without a shell, with its input on standard input and its output thrown away, and
 * reports the median of the pairwise ratios A/B, so that a slow stretch of a shared machine falls
 * on both alike.
 *
 * usage: spawn_time [-n ROUNDS] [-t SECONDS] [-w WARMUP] [-p] INPUT_A A [ARGS...] -- INPUT_B B [ARGS...]
 *   -n  at most ROUNDS rounds of A and B (default 1000)
 *   -t  stop earlier once SECONDS have passed and at least 5 rounds are done (default: no limit)
 *   -w  untimed rounds first (default 1)
 *   -p  feed each input through a pipe, 128 KiB a write as cat does, instead of opening the file
 * Prints one line: the median time of A and of B in seconds, the median ratio A/B with its first
 * and third quartiles, and the number of rounds. */
#define _GNU_SOURCE /* pipe2 */
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

struct program {
  const char* input;
  char** argv;
  char* bytes; /* the input's content, for -p */
  size_t size;
};

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

/* The q-quantile of n sorted values, interpolated between neighbours. */
static double quantile(const double* v, int n, double q) {
  const double at = q * (n - 1);
  const int i = (int)at;
  return i + 1 < n ? v[i] + (at - i) * (v[i + 1] - v[i]) : v[i];
}

static double median_of(double* v, int n) {
  qsort(v, (size_t)n, sizeof *v, by_value);
  return quantile(v, n, 0.5);
}

static int load(struct program* p) {
  const int fd = open(p->input, O_RDONLY);
  struct stat info;
  if (fd < 0) return -1;
  if (fstat(fd, &info) < 0) {
    close(fd);
    return -1;
  }
  p->size = (size_t)info.st_size;
  p->bytes = malloc(p->size + 1);
  size_t used = 0;
  ssize_t n = 1;
  while (p->bytes != NULL && used < p->size && (n = read(fd, p->bytes + used, p->size - used)) > 0) used += (size_t)n;
  close(fd);
  return p->bytes != NULL && used == p->size ? 0 : -1;
}

/* One run; its wall time from start to exit, or a negative value when it could not run or failed. */
static double run(const struct program* p, int piped) {
  int pipe_fds[2] = {-1, -1};
  if (piped && pipe2(pipe_fds, O_CLOEXEC) < 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (piped) {
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, p->input, O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const double start = now();
  pid_t pid;
  int status = 0;
  const int failed = posix_spawnp(&pid, p->argv[0], &actions, NULL, p->argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (piped) {
    close(pipe_fds[0]);
    /* A program that stops reading early ends the feeding with EPIPE. */
    for (size_t done = 0; !failed && done < p->size;) {
      const size_t chunk = p->size - done < 131072 ? p->size - done : 131072;
      const ssize_t n = write(pipe_fds[1], p->bytes + done, chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      done += (size_t)n;
    }
    close(pipe_fds[1]);
  }
  if (failed || waitpid(pid, &status, 0) < 0) return -1;
  const double elapsed = now() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

static int usage(void) {
  fputs("usage: spawn_time [-n ROUNDS] [-t SECONDS] [-w WARMUP] [-p] INPUT_A A [ARGS...] -- INPUT_B B [ARGS...]\n",
        stderr);
  return 2;
}

int main(int argc, char** argv) {
  int rounds = 1000, warmup = 1, piped = 0, opt;
  double seconds = 0;
  while ((opt = getopt(argc, argv, "+n:t:w:p")) != -1) {
    switch (opt) {
      case 'n': rounds = atoi(optarg); break;
      case 't': seconds = atof(optarg); break;
      case 'w': warmup = atoi(optarg); break;
      case 'p': piped = 1; break;
      default: return usage();
    }
  }
  int sep = optind;
  while (sep < argc && strcmp(argv[sep], "--") != 0) ++sep;
  if (rounds < 1 || sep - optind < 2 || argc - sep < 3) return usage();
  argv[sep] = NULL; /* ends A's argument vector */
  struct program p[2] = {{argv[optind], argv + optind + 1, NULL, 0}, {argv[sep + 1], argv + sep + 2, NULL, 0}};
  for (int i = 0; i < 2; ++i) {
    if (piped && load(&p[i]) < 0) {
      fprintf(stderr, "spawn_time: cannot read %s\n", p[i].input);
      return 1;
    }
  }
  signal(SIGPIPE, SIG_IGN);

  double* t[2] = {malloc(sizeof(double) * (size_t)rounds), malloc(sizeof(double) * (size_t)rounds)};
  double* ratio = malloc(sizeof(double) * (size_t)rounds);
  if (t[0] == NULL || t[1] == NULL || ratio == NULL) return 1;
  const double start = now();
  int done = 0;
  for (int r = -warmup; r < rounds; ++r) {
    double pair[2];
    for (int i = 0; i < 2; ++i) {
      pair[i] = run(&p[i], piped);
      if (pair[i] < 0) {
        fprintf(stderr, "spawn_time: %s failed\n", p[i].argv[0]);
        return 1;
      }
    }
    if (r < 0) continue;
    t[0][done] = pair[0];
    t[1][done] = pair[1];
    ratio[done] = pair[0] / pair[1];
    ++done;
    if (seconds > 0 && done >= 5 && now() - start >= seconds) break;
  }
  const double a = median_of(t[0], done), b = median_of(t[1], done);
  qsort(ratio, (size_t)done, sizeof *ratio, by_value);
  printf("%.9f %.9f %.4f %.4f %.4f %d\n", a, b, quantile(ratio, done, 0.5), quantile(ratio, done, 0.25),
         quantile(ratio, done, 0.75), done);
  return 0;
}
