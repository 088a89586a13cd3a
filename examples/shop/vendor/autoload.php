<?php

spl_autoload_register(function (string $class): void {
    $prefixes = [
        'Shop\\' => __DIR__ . '/../src/',
        'Acme\\Log\\' => __DIR__ . '/acme/log/src/',
    ];
    foreach ($prefixes as $prefix => $dir) {
        if (strncmp($class, $prefix, strlen($prefix)) === 0) {
            $file = $dir . str_replace('\\', '/', substr($class, strlen($prefix))) . '.php';
            if (is_file($file)) {
                require $file;
            }
        }
    }
});
