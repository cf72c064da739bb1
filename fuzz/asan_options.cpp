// Every run frees what it allocated. AddressSanitizer's default 256 MiB quarantine of freed
// blocks makes each allocation fresh memory that the kernel must fault in and zero, which held
// the targets at half speed; 16 MiB still holds many runs' worth, so a use after free is caught.
// For the same reason freed memory stays with the allocator instead of going back to the
// system every few seconds: giving it back flushed every processor's address cache, and each
// page came back zeroed on its next use.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16:allocator_release_to_os_interval_ms=-1";
}
