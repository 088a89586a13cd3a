<?php

declare(strict_types=1);

namespace Shop\Support;

use Acme\Log\Logger;

trait HasLogger
{
    private ?Logger $logger = null;

    protected function log(string $message): void
    {
        if ($this->logger === null) {
            $this->logger = new Logger(static::class);
        }
        $this->logger->info($message);
    }
}
