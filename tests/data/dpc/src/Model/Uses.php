<?php
namespace Shop\Model;

use Shop\Contracts\Money;
use Shop\Node\Stmt;
use Shop\Support\Clock as Timer;

final class Uses
{
    public function check(object $value): bool
    {
        if ($value instanceof Money || $value instanceof \Shop\Support\Clock) {
            return Timer::class !== '' && Status::Open === Status::from('o');
        }
        try {
            $check = fn () => Stmt\Expression::class;
            return $check() !== '';
        } catch (Stmt\Expression | \RuntimeException $e) {
            return self::class === static::class;
        }
    }
}
