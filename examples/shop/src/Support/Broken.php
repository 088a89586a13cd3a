<?php

declare(strict_types=1);

namespace Shop\Support;

class Broken
{
    public function unfinished(array $items): int
    {
        $sum = 0;
        foreach ($items as $item) {
            $sum += $item;
        // the closing brace of the loop is missing
        return $sum;
    }
}
