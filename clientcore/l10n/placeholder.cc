// replaced by the generated catalogs
