/*
 * Holds one process-wide Hosts record, built on first use, which set() overwrites.
 */
#include "app/Hosts.h"

namespace {
Hosts &instance()
{
    static Hosts hosts;
    return hosts;
}
} // namespace

const Hosts &Hosts::current()
{
    return instance();
}

void Hosts::set(const Hosts &hosts)
{
    instance() = hosts;
}
