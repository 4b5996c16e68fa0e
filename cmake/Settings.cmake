# Compiled-in settings. Every value here is a cache entry so that a build (or a test build) can point the same
# code at another service without a configuration file.
set(VELMORA_APP_ID "app.velmora.Desktop" CACHE STRING "Application identifier (reverse DNS)")
