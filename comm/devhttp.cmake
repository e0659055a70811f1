# Device HTTP JSON client (filled in with the client itself).
