/*
 * Keeps one shared query pointer, null until registered and never deleted here.
 */
#include "data/FieldQuery.h"

namespace {

const FieldQuery*& registered() {
    static const FieldQuery* query = nullptr;
    return query;
}

}  // namespace

// Null unregisters; do so before the query is destroyed.
void registerFieldQuery(const FieldQuery* query) { registered() = query; }

const FieldQuery* registeredFieldQuery() { return registered(); }
