/* The least a line-based tool must do with a code base: open each file of a
 * list, read it in 64 KiB blocks, count its LF bytes with memchr, close it.
 * The benchmark scripts time the report against this program.
 *
 *   larkspan_line_floor [--threads N] LIST
 *
 * LIST holds one path a line (relative to the current folder). With N
 * threads (0: one per core), each takes the next file of the list. Prints
 * the files and lines counted; exits 1 when a file cannot be read. */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kBlock = 64 * 1024 };

struct Work {
    char** paths;
    size_t count;
    atomic_size_t next;
    atomic_ullong lines;
    atomic_int failed;
};

static unsigned long long CountFile(const char* path, char* block, int* failed) {
    int fd = open(path, O_RDONLY);
    if (fd < 0) {
        *failed = 1;
        return 0;
    }
    unsigned long long lines = 0;
    ssize_t got;
    while ((got = read(fd, block, kBlock)) > 0) {
        const char* at = block;
        const char* end = block + got;
        while ((at = memchr(at, '\n', (size_t)(end - at))) != NULL) {
            ++lines;
            ++at;
        }
    }
    if (got < 0) *failed = 1;
    close(fd);
    return lines;
}

static void* Worker(void* arg) {
    struct Work* work = arg;
    char* block = malloc(kBlock);
    if (block == NULL) {
        atomic_store(&work->failed, 1);
        return NULL;
    }
    unsigned long long lines = 0;
    int failed = 0;
    for (size_t i = atomic_fetch_add(&work->next, 1); i < work->count;
         i = atomic_fetch_add(&work->next, 1))
        lines += CountFile(work->paths[i], block, &failed);
    free(block);
    atomic_fetch_add(&work->lines, lines);
    if (failed) atomic_store(&work->failed, 1);
    return NULL;
}

/* The lines of the list file, each a path; NULL when it cannot be read. */
static char** ReadList(const char* name, size_t* count) {
    FILE* list = fopen(name, "r");
    if (list == NULL) return NULL;
    size_t capacity = 1024;
    char** paths = malloc(capacity * sizeof *paths);
    char* line = NULL;
    size_t size = 0;
    ssize_t length;
    *count = 0;
    while (paths != NULL && (length = getline(&line, &size, list)) >= 0) {
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
            line[--length] = '\0';
        if (length == 0) continue;
        if (*count == capacity) {
            char** grown = realloc(paths, 2 * capacity * sizeof *paths);
            if (grown == NULL) break;
            paths = grown;
            capacity *= 2;
        }
        paths[(*count)++] = strdup(line);
    }
    free(line);
    fclose(list);
    return paths;
}

int main(int argc, char** argv) {
    long threads = 1;
    int arg = 1;
    if (arg + 1 < argc && strcmp(argv[arg], "--threads") == 0) {
        threads = strtol(argv[arg + 1], NULL, 10);
        arg += 2;
    }
    if (arg + 1 != argc || threads < 0) {
        fprintf(stderr, "usage: larkspan_line_floor [--threads N] LIST\n");
        return 2;
    }
    if (threads == 0) threads = sysconf(_SC_NPROCESSORS_ONLN);
    if (threads < 1) threads = 1;

    struct Work work = {0};
    work.paths = ReadList(argv[arg], &work.count);
    if (work.paths == NULL) {
        fprintf(stderr, "larkspan_line_floor: cannot read %s\n", argv[arg]);
        return 2;
    }
    if (threads == 1) {
        Worker(&work);
    } else {
        pthread_t* ids = calloc((size_t)threads, sizeof *ids);
        long started = 0;
        while (ids != NULL && started < threads &&
               pthread_create(&ids[started], NULL, Worker, &work) == 0)
            ++started;
        if (started == 0) Worker(&work);
        for (long i = 0; i < started; ++i) pthread_join(ids[i], NULL);
        free(ids);
    }
    printf("%zu files, %llu lines\n", work.count, (unsigned long long)atomic_load(&work.lines));
    for (size_t i = 0; i < work.count; ++i) free(work.paths[i]);
    free(work.paths);
    if (atomic_load(&work.failed)) {
        fprintf(stderr, "larkspan_line_floor: a file could not be read\n");
        return 1;
    }
    return 0;
}
