// Start-up tail: runs last, once every module above is defined.
