/* A plug-in for qemu's user-mode emulator that counts the instructions a program executes and
   prints the total when it ends ("instructions N", on the emulator's log: run with -d plugin).
   Debian ships no header for qemu's plug-in interface, so the few calls used are declared here
   as version 1 of that interface defines them (QEMU 7.2, Debian 12's qemu-user). */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#define EXPORTED __attribute__ ((visibility ("default")))

typedef uint64_t qemu_plugin_id_t;
struct qemu_plugin_tb;
struct qemu_info_t;
enum qemu_plugin_op { QEMU_PLUGIN_INLINE_ADD_U64 };

void qemu_plugin_register_vcpu_tb_trans_cb (qemu_plugin_id_t, void (*) (qemu_plugin_id_t, struct qemu_plugin_tb*));
size_t qemu_plugin_tb_n_insns (const struct qemu_plugin_tb*);
void qemu_plugin_register_vcpu_tb_exec_inline (struct qemu_plugin_tb*, enum qemu_plugin_op, void*, uint64_t);
void qemu_plugin_register_atexit_cb (qemu_plugin_id_t, void (*) (qemu_plugin_id_t, void*), void*);
void qemu_plugin_outs (const char*);

EXPORTED int qemu_plugin_version = 1;

static uint64_t executed;

/* Each translated block adds its length to the count every time it runs. */
static void translated (qemu_plugin_id_t id, struct qemu_plugin_tb* block)
{
    (void) id;
    qemu_plugin_register_vcpu_tb_exec_inline (block, QEMU_PLUGIN_INLINE_ADD_U64, &executed, qemu_plugin_tb_n_insns (block));
}

static void finished (qemu_plugin_id_t id, void* unused)
{
    char line[64];
    (void) id;
    (void) unused;
    snprintf (line, sizeof line, "instructions %llu\n", (unsigned long long) executed);
    qemu_plugin_outs (line);
}

EXPORTED int qemu_plugin_install (qemu_plugin_id_t id, const struct qemu_info_t* info, int argc, char** argv)
{
    (void) info;
    (void) argc;
    (void) argv;
    qemu_plugin_register_vcpu_tb_trans_cb (id, translated);
    qemu_plugin_register_atexit_cb (id, finished, NULL);
    return 0;
}
