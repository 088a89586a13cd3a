<?php
namespace Shop\Support;

trait Logs
{
    public function hello(): string { return 'logs'; }
}

trait Counts
{
    public function hello(): string { return 'counts'; }
    public function count(): int { return 0; }
}

trait Tags
{
    protected ?Clock $clock = null;
}

final class Clock
{
    public function now(): \DateTimeImmutable { return new \DateTimeImmutable(); }
}
