// Every run frees what it allocated. AddressSanitizer's default 256 MiB quarantine of freed
// blocks makes each allocation fresh memory that the kernel must fault in and zero, which held
// the targets at half speed; 16 MiB still holds many runs' worth, so a use after free is caught.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}
