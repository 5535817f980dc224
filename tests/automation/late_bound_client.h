/* A late-bound automation client written in C, as a client author would
 * write one: its own declarations of the automation layouts, the runtime
 * library for strings, arrays, errors and activation, and the server found
 * through the registry store. Each scenario reports failed checks through
 * the handler; the GoogleTest harness turns them into test failures. */
#ifndef LARKSPAN_TESTS_LATE_BOUND_CLIENT_H
#define LARKSPAN_TESTS_LATE_BOUND_CLIENT_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*lb_failure_handler)(const char* file, int line, const char* message);

void lb_set_failure_handler(lb_failure_handler handler);

/* Loads the server library and calls its DllRegisterServer, the store
 * being the file named by LARKSPAN_REGISTRY. Returns 0 on success. */
int lb_register(const char* server_path);
/* Calls DllUnregisterServer. */
int lb_unregister(void);
/* The server's DllCanUnloadNow: 1 when it may be unloaded. */
int lb_server_can_unload(void);

/* The scenarios; `fixtures` is the folder of the shared fixture projects. */
void lb_create_every_class(const char* fixtures);
void lb_project_settings(const char* fixtures);
void lb_walk_forms_by_index_types(const char* fixtures);
void lb_every_member_of_every_class(const char* fixtures);
void lb_failure_records(const char* fixtures);
void lb_standard_errors(const char* fixtures);
void lb_collection_properties(const char* fixtures);
void lb_member_outlives_collection(const char* fixtures);
void lb_arguments_reach_the_default_member(const char* fixtures);
void lb_for_each_over_every_collection(const char* fixtures);
void lb_enumerator_semantics(const char* fixtures);
void lb_new_enum_errors(const char* fixtures);

#ifdef __cplusplus
}
#endif

#endif
