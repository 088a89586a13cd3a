<?php

// Global helper functions: a rule break in a project that wants classes only.

function money_format_eur(int $cents): string
{
    return '€ ' . number_format($cents / 100, 2, ',', '.');
}

function shop_env(string $key, $default = null)
{
    $value = getenv($key);
    return $value === false ? $default : $value;
}
?>
