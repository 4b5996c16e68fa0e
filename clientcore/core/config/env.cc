// compiled-in configuration
